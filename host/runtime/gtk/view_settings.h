/* The view policy (runtime/backend/view_policy.h) in WebKit's terms, field by field. C, so that
 * the bench's bare web view (bench/baseline) sets its view up through these same calls. */
#ifndef VIEW_SETTINGS_H
#define VIEW_SETTINGS_H

#include "runtime/backend/view_policy.h"
#include "webkit_api.h"

/* New settings for a view under `policy`; the caller owns them. */
static inline WebKitSettings* view_settings_new(const ViewPolicy* policy) {
    WebKitSettings* settings = webkit_settings_new();
    /* The inspector is reached through the developer extras, the context menu's entry among
     * them. */
    webkit_settings_set_enable_developer_extras(settings, policy->developer_tools);
    webkit_settings_set_enable_tabs_to_links(settings, policy->tab_stops_on_links);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings,
                                                                policy->back_forward_gestures);
    webkit_settings_set_enable_page_cache(settings, policy->page_cache);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, policy->console_output);
    webkit_settings_set_javascript_can_open_windows_automatically(settings,
                                                                  policy->script_opened_windows);
    webkit_settings_set_hardware_acceleration_policy(
        settings, policy->gpu_drawing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

static inline WebKitCacheModel view_cache_model(ViewCacheModel model) {
    switch (model) {
    case VIEW_CACHE_DOCUMENT_BROWSER:
        return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    case VIEW_CACHE_WEB_BROWSER:
        return WEBKIT_CACHE_MODEL_WEB_BROWSER;
    case VIEW_CACHE_DOCUMENT_VIEWER:
    default:
        return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    }
}

/* Settles a view's "permission-request" as the policy answers it. */
static inline void answer_permission_request(WebKitPermissionRequest* request,
                                             ViewPermissionAnswer answer) {
    if (answer == VIEW_PERMISSION_GRANT) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

/* Settles a view's "query-permission-state" (navigator.permissions.query) with the answer every
 * request would get. The engine hides a refusal the page has not met: it tells the page "prompt"
 * until a request of the page's own was refused, and passes this answer on from then. Without
 * it the query would say "prompt" for good, as if a request could still succeed. */
static inline void answer_permission_query(WebKitPermissionStateQuery* query,
                                           ViewPermissionAnswer answer) {
    webkit_permission_state_query_finish(query, answer == VIEW_PERMISSION_GRANT
                                                    ? WEBKIT_PERMISSION_STATE_GRANTED
                                                    : WEBKIT_PERMISSION_STATE_DENIED);
}

#endif
