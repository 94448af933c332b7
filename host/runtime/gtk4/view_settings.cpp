/*
 * Translates the runtime's own view policy into WebKit's terms: the settings object a view is
 * built with, the cache model, and the answer to a permission request. The functions keep no
 * state, so each result depends on its arguments alone.
 */
#include "view_settings.hpp"

namespace runtime::gtk4 {

glib::GObjectPtr<WebKitSettings> view_settings(const ViewPolicy& policy) {
    glib::GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    WebKitSettings* s = settings.get();
    // The inspector is reached through the developer extras, the context menu's entry among them.
    webkit_settings_set_enable_developer_extras(s, policy.developer_tools);
    webkit_settings_set_enable_tabs_to_links(s, policy.tab_stops_on_links);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, policy.back_forward_gestures);
    webkit_settings_set_enable_page_cache(s, policy.page_cache);
    webkit_settings_set_enable_write_console_messages_to_stdout(s, policy.console_output);
    webkit_settings_set_javascript_can_open_windows_automatically(s, policy.script_opened_windows);
    // The policy is a plain yes or no: true forces GPU drawing on, false turns it off.
    webkit_settings_set_hardware_acceleration_policy(
        s, policy.gpu_drawing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                              : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

WebKitCacheModel cache_model_of(ViewCacheModel model) {
    switch (model) {
    case VIEW_CACHE_DOCUMENT_BROWSER:
        return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    case VIEW_CACHE_WEB_BROWSER:
        return WEBKIT_CACHE_MODEL_WEB_BROWSER;
    case VIEW_CACHE_DOCUMENT_VIEWER:
    // A value outside the enumeration falls back to the document viewer model, the one that caches
    // least.
    default:
        return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    }
}

void answer_permission(WebKitPermissionRequest* request, const ViewPolicy& policy) {
    // Anything but an explicit grant denies, so a value added to the enumeration later is refused
    // until it is handled here.
    if (policy.permissions == VIEW_PERMISSION_GRANT) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

} // namespace runtime::gtk4
