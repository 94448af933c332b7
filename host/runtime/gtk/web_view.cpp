#include "web_view.hpp"

#include "glib_ptr.hpp"
#include "main_thread.hpp"
#include "runtime/page_address.hpp"
#include "runtime/page_call.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

namespace runtime::gtk {

namespace {

// The web view layer's message channel; captured at document start so the page cannot
// redirect it later.
constexpr const char* message_channel_script = R"js(
(function () {
  const handler = window.webkit.messageHandlers.ipc;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage: (message) => handler.postMessage(message) }),
    writable: false,
    configurable: false,
  });
})();
)js";

struct ViewState {
    const ProgramSettings& program;
    std::vector<std::string> page_origins;
    std::string window_label;
    std::string webview_label;
    const CallDispatcher& dispatcher;
    std::string invoke_key;
    // Replies may come from worker threads after the view is gone.
    std::shared_ptr<GWeakPtr<WebKitWebView>> view_ref;
};

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    const UserScriptPtr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

std::atomic<long> reply_routes_alive = 0;

// Counts itself among the live routes for as long as some copy of its route exists.
struct RouteCount {
    RouteCount() { ++reply_routes_alive; }
    RouteCount(const RouteCount&) = delete;
    RouteCount& operator=(const RouteCount&) = delete;
    ~RouteCount() { --reply_routes_alive; }
};

// The route of one call's reply: runs the reply script in the view on the UI thread, if the view
// is still there.
ScriptRunner run_in_view(std::shared_ptr<GWeakPtr<WebKitWebView>> view_ref) {
    return [view_ref = std::move(view_ref),
            count = std::make_shared<RouteCount>()](std::string script) {
        post_to_main_thread([view_ref, script = std::move(script)] {
            if (const GObjectPtr<WebKitWebView> view = view_ref->lock()) {
                webkit_web_view_evaluate_javascript(view.get(), script.c_str(), -1, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
            }
        });
    };
}

// Everything past the toolkit's value is the core's: it reads the message and builds the call,
// the dispatcher admits and routes it.
void hand_over(const ViewState& state, std::string_view message, ScriptRunner run_script) {
    const GObjectPtr<WebKitWebView> view = state.view_ref->lock();
    if (!view) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(view.get());
    auto call = page_call(message, {uri != nullptr ? uri : "", state.window_label,
                                    state.webview_label, std::move(run_script)});
    if (!call) {
        std::fprintf(stderr, "%sdropped a malformed page call: %s\n",
                     state.program.log_prefix.c_str(), call.error().message.c_str());
        return;
    }
    state.dispatcher.dispatch(std::move(call).value());
}

void on_call_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    const auto& state = *static_cast<const ViewState*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
        std::fprintf(stderr, "%sdropped a page message that is not text\n",
                     state.program.log_prefix.c_str());
        return;
    }
    const GCharPtr text(jsc_value_to_string(value));
    hand_over(state, text.get(), run_in_view(state.view_ref));
}

bool is_page_address(const ViewState& state, const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    const std::string origin = origin_of(uri);
    return std::find(state.page_origins.begin(), state.page_origins.end(), origin) !=
           state.page_origins.end();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    const auto& state = *static_cast<const ViewState*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    auto* navigation_decision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation_decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_page_address(state, uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const bool user_followed_link =
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // A link the user followed out of the page goes to the program's link opener as a call
    // message of its own, through the same admission as the page's calls; its answer goes
    // nowhere. Nothing else ever leaves the page's origins.
    const auto& opening = state.program.link_opening;
    if (uri != nullptr && opening && user_followed_link &&
        webkit_navigation_action_is_user_gesture(action)) {
        if (const auto message = followed_link_message(*opening, uri, state.invoke_key)) {
            hand_over(state, *message, {});
        }
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

// The page never gets a second view: window.open and target="_blank" open nothing here (links
// the user follows go to the default handler through the navigation policy).
GtkWidget* refuse_new_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

WebKitSettings* page_settings() {
    // One small page needs no GPU compositing. Without a GPU (virtual and remote displays) the
    // accelerated path draws through Mesa's software renderer, about 135 ms later to the first
    // frame and with about 77 MiB more (WebKitGTK 2.50 under Xvfb).
    return webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, //
        "enable-developer-extras", FALSE,                                          //
        "enable-tabs-to-links", TRUE,                                              //
        "enable-back-forward-navigation-gestures", FALSE,                          //
        "enable-write-console-messages-to-stdout", FALSE,                          //
        "enable-page-cache", FALSE,                                                //
        "javascript-can-open-windows-automatically", FALSE, nullptr);
}

} // namespace

long live_reply_routes() {
    return reply_routes_alive;
}

WebKitWebView* create_web_view(WebKitWebContext* context, const WebViewOptions& options) {
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    add_script(content.get(), message_channel_script);
    for (const auto& script : options.page_scripts) {
        add_script(content.get(), script);
    }
    webkit_user_content_manager_register_script_message_handler(content.get(), "ipc");

    GObjectPtr<WebKitSettings> settings(page_settings());
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                     content.get(), "settings", settings.get(), "is-controlled-by-automation",
                     options.controlled_by_automation ? TRUE : FALSE, nullptr));

    // The view shows this until the page has drawn, so no white flashes in before its first
    // frame when the page's own first colour is dark.
    const auto& colour = options.window.background_color ? options.window.background_color
                                                         : options.program.first_page_colour;
    GdkRGBA background;
    if (colour && gdk_rgba_parse(&background, colour->c_str())) {
        webkit_web_view_set_background_color(view, &background);
    }

    auto view_ref = std::make_shared<GWeakPtr<WebKitWebView>>(view);
    auto* state = new ViewState{options.program,      options.page_origins, options.window.label,
                                options.window.label, options.dispatcher,   options.invoke_key,
                                std::move(view_ref)};
    g_object_set_data_full(G_OBJECT(view), "page-view-state", state,
                           [](gpointer data) { delete static_cast<ViewState*>(data); });

    g_signal_connect(content.get(), "script-message-received::ipc", G_CALLBACK(on_call_message),
                     state);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_web_view), nullptr);
    return view;
}

} // namespace runtime::gtk
