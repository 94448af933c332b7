/*
 * Builds a configured web view and connects what its page does to the runtime. A heap-allocated
 * ViewState, freed when the view is disposed of, is the data that the signal handlers share.
 * Messages from page scripts go to receive_page_message and navigations to decide_navigation, each
 * with a PageContext through which a reply script can be run in the view; permission questions are
 * settled from the policy at once. The state has to exist before the content manager, and the
 * content manager before the view, which takes it at construction.
 */
#include "web_view.hpp"

#include "glib/glib_ptr.hpp"
#include "glib/main_thread.hpp"
#include "runtime/backend/backend.hpp"
#include "runtime/backend/page_messages.hpp"
#include "runtime/backend/page_scripts.hpp"
#include "runtime/report.hpp"
#include "view_settings.hpp"
#include "webkit_ptr.hpp"

#include <memory>
#include <string>

namespace runtime::gtk4 {

namespace {

// What a view's callbacks need; lives as long as the view.
struct ViewState {
    // A reference, not a copy: the application must outlive the view.
    const Application& app;
    std::string label;
    ViewPolicy policy;
    // Null until start_web_view has created the view, and needed by the handlers from the first
    // load on. It is shared because reply runners keep it after the state is gone, and weak so
    // that a pending reply does not keep the view alive.
    std::shared_ptr<glib::GWeakPtr<WebKitWebView>> view_ref;
};

// Evaluates reply scripts in the view on the UI thread, from any thread, once the view is gone
// doing nothing.
ScriptRunner run_in_view(std::shared_ptr<glib::GWeakPtr<WebKitWebView>> view_ref) {
    return [view_ref = std::move(view_ref)](std::string script) {
        // The view is locked inside the posted task, not here, so the strong reference is taken
        // and dropped on the UI thread, where a widget must be released if that reference turns
        // out to be the last.
        glib::post_to_main_thread([view_ref, script = std::move(script)] {
            if (const glib::GObjectPtr<WebKitWebView> view = view_ref->lock()) {
                webkit_web_view_evaluate_javascript(view.get(), script.c_str(),
                                                    static_cast<gssize>(script.size()), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
            }
        });
    };
}

PageContext page_of(WebKitWebView* view, const ViewState& state) {
    const char* uri = webkit_web_view_get_uri(view);
    // WebKit has no address for a view that has loaded nothing yet; the context then carries an
    // empty string, as a std::string must not be built from null.
    return PageContext{uri != nullptr ? uri : "", state.label, state.label,
                       run_in_view(state.view_ref)};
}

void on_script_message(WebKitUserContentManager* /*content*/, JSCValue* value, gpointer data) {
    auto& state = *static_cast<ViewState*>(data);
    const glib::GObjectPtr<WebKitWebView> view = state.view_ref->lock();
    if (!view) {
        return;
    }
    // Checked before the conversion, because jsc_value_to_string turns other values into text too:
    // the number 42 would arrive as "42" and pass for a real message.
    if (jsc_value_is_string(value) == FALSE) {
        drop_page_message_not_text();
        return;
    }
    const glib::GCharPtr text(jsc_value_to_string(value));
    receive_page_message(state.app, text.get(), page_of(view.get(), state));
}

NavigationRequest::Kind kind_of(WebKitPolicyDecisionType type) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return NavigationRequest::Kind::NewWindow;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return NavigationRequest::Kind::Response;
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    default:
        return NavigationRequest::Kind::Navigation;
    }
}

// Puts the navigation to decide_navigation and passes on its verdict. TRUE tells WebKit that the
// decision has been answered here, FALSE leaves it to WebKit's default handling.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    const auto& state = *static_cast<ViewState*>(data);
    NavigationRequest request{kind_of(type), {}, false, false, page_of(view, state)};
    // The type decides the decision's class: a response has its own, while navigations and new
    // windows share the navigation one. A wrong cast would yield no usable object. For a response,
    // link_clicked and user_gesture stay false.
    if (request.kind == NavigationRequest::Kind::Response) {
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        request.address = webkit_uri_response_get_uri(response);
    } else {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        request.address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        request.link_clicked = webkit_navigation_action_get_navigation_type(action) ==
                               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        request.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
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

// The view opens no second view; a new window the page asks for was decided on in decide-policy.
GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                     gpointer /*data*/) {
    return nullptr;
}

gboolean on_permission_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                               gpointer data) {
    answer_permission(request, static_cast<ViewState*>(data)->policy);
    // TRUE ends the signal here, so WebKit's default handler does not answer the request again.
    return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* /*view*/, WebKitPermissionStateQuery* query,
                                   gpointer data) {
    // Follows the same rule as answer_permission, so what a page learns by querying agrees with
    // what it gets by asking. The state is granted or denied, never "prompt", as the user is not
    // asked.
    webkit_permission_state_query_finish(query, static_cast<ViewState*>(data)->policy.permissions ==
                                                        VIEW_PERMISSION_GRANT
                                                    ? WEBKIT_PERMISSION_STATE_GRANTED
                                                    : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

glib::GObjectPtr<WebKitUserContentManager> content_of(const backend::ViewDescription& description,
                                                      ViewState* state) {
    glib::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    for (const std::string& script : description.page_scripts) {
        // Injected at document start, the scripts run before the page's own, and in the top frame
        // only, so embedded frames do not get them. The null lists put no limit on addresses. The
        // manager keeps its own reference, so the handle may go at the end of each round.
        const UserScriptPtr user_script(
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }
    // Connected before the handler is registered, as WebKit asks, so that no message is missed.
    const std::string signal = "script-message-received::" + std::string(message_channel_name);
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_script_message), state);
    webkit_user_content_manager_register_script_message_handler(
        content.get(), std::string(message_channel_name).c_str(), nullptr);
    return content;
}

} // namespace

WebKitWebView* start_web_view(const Application& app, WebKitWebContext* context,
                              WebKitNetworkSession* session,
                              const backend::ViewDescription& description) {
    auto* state = new ViewState{app, description.window->label, description.policy, nullptr};
    const glib::GObjectPtr<WebKitUserContentManager> content = content_of(description, state);
    const glib::GObjectPtr<WebKitSettings> settings = view_settings(description.policy);
    // The context, session, content manager and automation flag can be set only while the view is
    // constructed, hence g_object_new with properties instead of setters afterwards.
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                     "user-content-manager", content.get(), "settings", settings.get(),
                     "is-controlled-by-automation",
                     backend::modes::views_controlled_by_automation() ? TRUE : FALSE, nullptr));
    // A new widget starts with a floating reference. Sinking it makes it the caller's own;
    // otherwise the first container to take the view would claim it.
    g_object_ref_sink(view);
    state->view_ref = std::make_shared<glib::GWeakPtr<WebKitWebView>>(view);
    // Ties the state's life to the view: the callback runs when the view is disposed of and
    // deletes the state that the handlers were given.
    g_object_weak_ref(
        G_OBJECT(view), [](gpointer data, GObject*) { delete static_cast<ViewState*>(data); },
        state);

    if (description.first_colour) {
        GdkRGBA colour{};
        // A colour that GDK cannot parse is skipped and the view keeps its default background;
        // "#ff0000" parses to red 1 with green and blue 0.
        if (gdk_rgba_parse(&colour, description.first_colour->c_str()) != FALSE) {
            webkit_web_view_set_background_color(view, &colour);
        }
    }
    // Connected before the view is returned, and it is not loading yet, so the very first
    // navigation already passes through on_decide_policy.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
    g_signal_connect(view, "create", G_CALLBACK(on_create), state);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), state);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), state);
    return view;
}

} // namespace runtime::gtk4
