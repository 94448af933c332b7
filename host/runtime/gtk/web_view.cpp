#include "web_view.hpp"

#include "glib/main_thread.hpp"
#include "runtime/backend/page_scripts.hpp"
#include "view_settings.h"
#include "webkit_ptr.hpp"

#include <memory>
#include <optional>
#include <string>

namespace runtime::webkit {

namespace {

struct ViewState {
    const Application& app;
    std::string window_label;
    ViewPermissionAnswer permissions;
    // Replies may come from worker threads after the view is gone.
    std::shared_ptr<glib::GWeakPtr<WebKitWebView>> view_ref;
};

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    const UserScriptPtr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

// The route of one call's reply: runs the reply script in the view on the UI thread, if the view
// is still there.
ScriptRunner run_in_view(std::shared_ptr<glib::GWeakPtr<WebKitWebView>> view_ref) {
    return [view_ref = std::move(view_ref)](std::string script) {
        glib::post_to_main_thread([view_ref, script = std::move(script)] {
            if (const glib::GObjectPtr<WebKitWebView> view = view_ref->lock()) {
                webkit_web_view_evaluate_javascript(view.get(), script.c_str(),
                                                    static_cast<gssize>(script.size()), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
            }
        });
    };
}

// What the core needs to know of the page in the view; nothing once the view is gone.
std::optional<PageContext> page_in_view(const ViewState& state, ScriptRunner run_script) {
    const glib::GObjectPtr<WebKitWebView> view = state.view_ref->lock();
    if (!view) {
        return std::nullopt;
    }
    const char* uri = webkit_web_view_get_uri(view.get());
    return PageContext{uri != nullptr ? uri : "", state.window_label, state.window_label,
                       std::move(run_script)};
}

void on_call_message(WebKitUserContentManager*, RuntimeScriptMessage* message, gpointer data) {
    const auto& state = *static_cast<const ViewState*>(data);
    JSCValue* value = runtime_script_message_value(message);
    if (jsc_value_is_string(value) == FALSE) {
        drop_page_message_not_text();
        return;
    }
    const glib::GCharPtr text(jsc_value_to_string(value));
    if (auto page = page_in_view(state, run_in_view(state.view_ref))) {
        receive_page_message(state.app, text.get(), std::move(*page));
    }
}

NavigationRequest::Kind navigation_kind(WebKitPolicyDecisionType type) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return NavigationRequest::Kind::Navigation;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return NavigationRequest::Kind::NewWindow;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return NavigationRequest::Kind::Response;
    }
    // A type a later engine may add: no navigation action to read, and the core's to judge.
    return NavigationRequest::Kind::Other;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    const auto& state = *static_cast<const ViewState*>(data);
    NavigationRequest request;
    request.kind = navigation_kind(type);
    if (request.kind == NavigationRequest::Kind::Navigation ||
        request.kind == NavigationRequest::Kind::NewWindow) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        request.address = uri != nullptr ? uri : "";
        request.link_clicked = webkit_navigation_action_get_navigation_type(action) ==
                               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        request.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
        if (auto page = page_in_view(state, {})) {
            request.page = std::move(*page);
        } else {
            // The view is going: nothing leaves it any more.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    switch (decide_navigation(state.app, std::move(request))) {
    case NavigationVerdict::EngineDefault:
        return FALSE;
    case NavigationVerdict::Allow:
        webkit_policy_decision_use(decision);
        return TRUE;
    case NavigationVerdict::Refuse:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    answer_permission_request(request, static_cast<const ViewState*>(data)->permissions);
    return TRUE;
}

gboolean on_permission_query(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer data) {
    answer_permission_query(query, static_cast<const ViewState*>(data)->permissions);
    return TRUE;
}

// The view never opens a second one (backend.hpp, start_view): the navigation policy allows no
// new window, and a view asked for all the same is none.
GtkWidget* refuse_new_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

} // namespace

WebKitWebView* create_web_view(backend::Native& native,
                               const backend::ViewDescription& description) {
    glib::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    for (const auto& script : description.page_scripts) {
        add_script(content.get(), script);
    }
    const glib::GObjectPtr<WebKitSettings> settings(view_settings_new(&description.policy));
    WebKitWebView* view = runtime_view_new_for_store(
        native.web_context.get(), native.data_store.get(), content.get(), settings.get(),
        backend::modes::views_controlled_by_automation());
    g_object_ref_sink(view);

    // The view shows this until the page has drawn, so no white flashes in before its first
    // frame when the page's own first colour is dark.
    GdkRGBA background;
    if (description.first_colour &&
        gdk_rgba_parse(&background, description.first_colour->c_str()) != FALSE) {
        webkit_web_view_set_background_color(view, &background);
    }

    auto* state =
        new ViewState{native.app, description.window->label, description.policy.permissions,
                      std::make_shared<glib::GWeakPtr<WebKitWebView>>(view)};
    g_object_set_data_full(G_OBJECT(view), "page-view-state", state,
                           [](gpointer data) { delete static_cast<ViewState*>(data); });

    // Connected before the handler is registered, as WebKit asks, so that no message is missed.
    const std::string channel(message_channel_name);
    const std::string received = "script-message-received::" + channel;
    g_signal_connect(content.get(), received.c_str(), G_CALLBACK(on_call_message), state);
    runtime_register_message_handler(content.get(), channel.c_str());
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), state);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_permission_query), state);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_web_view), nullptr);
    return view;
}

} // namespace runtime::webkit
