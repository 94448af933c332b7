#include "web_process_watch.hpp"

#include "runtime/backend/faults.hpp"

#include <utility>

namespace runtime::webkit {

namespace {

constexpr const char* watch_key = "web-process-watch";

struct WebProcessWatch {
    // One for the view's whole life, so that the ends are counted across them.
    backend::WebProcessEnds ends;
    std::string address;
    std::chrono::milliseconds unanswered_limit;
    // The timer that ends a process that has stopped answering, while one runs.
    guint unanswered_timer = 0;
    // The process now ending was ended by the timer, not by whatever else asks the engine.
    bool ended_unanswered = false;

    ~WebProcessWatch() { stop_unanswered_timer(); }

    void stop_unanswered_timer() {
        if (unanswered_timer != 0) {
            g_source_remove(unanswered_timer);
            unanswered_timer = 0;
        }
    }
};

backend::WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return backend::WebProcessEnd::OverMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return backend::WebProcessEnd::EndedOnRequest;
    case WEBKIT_WEB_PROCESS_CRASHED:
    default:
        return backend::WebProcessEnd::Crashed;
    }
}

// The view keeps its settings, its user content manager with the host's scripts and message
// channel, and its background colour, which it shows until the new page has drawn; loading
// starts a new web process for it, in the sandbox as the first.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto& watch = *static_cast<WebProcessWatch*>(data);
    watch.stop_unanswered_timer();
    const bool unanswered =
        watch.ended_unanswered && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    watch.ended_unanswered = false;
    backend::web_process_ended(watch.ends,
                               unanswered ? backend::WebProcessEnd::Unresponsive : end_of(reason));
    webkit_web_view_load_uri(view, watch.address.c_str());
}

// The engine says a process has stopped answering after a few seconds without an answer to
// something it asked, and says so again once it answers. A process stopped that long (a loop, a
// deadlock, SIGSTOP) is ended, which the engine reports as web-process-terminated like any other
// end, and the page comes back through on_web_process_terminated.
gboolean end_unanswered_web_process(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto* watch = static_cast<WebProcessWatch*>(g_object_get_data(G_OBJECT(view), watch_key));
    watch->unanswered_timer = 0;
    if (webkit_web_view_get_is_web_process_responsive(view) == FALSE) {
        watch->ended_unanswered = true;
        webkit_web_view_terminate_web_process(view);
    }
    return G_SOURCE_REMOVE;
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto& watch = *static_cast<WebProcessWatch*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view) != FALSE) {
        watch.stop_unanswered_timer();
    } else if (watch.unanswered_timer == 0) {
        watch.unanswered_timer = g_timeout_add(static_cast<guint>(watch.unanswered_limit.count()),
                                               end_unanswered_web_process, view);
    }
}

} // namespace

void load_again_when_web_process_ends(WebKitWebView* view, std::string address,
                                      std::chrono::milliseconds unanswered_limit) {
    auto* watch = new WebProcessWatch{{}, std::move(address), unanswered_limit};
    // The timer, which holds the view unowned, goes with the watch when the view is finalized.
    g_object_set_data_full(G_OBJECT(view), watch_key, watch,
                           [](gpointer data) { delete static_cast<WebProcessWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
    g_signal_connect(view, "notify::is-web-process-responsive",
                     G_CALLBACK(on_responsiveness_changed), watch);
}

} // namespace runtime::webkit
