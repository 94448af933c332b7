#include "web_process_watch.hpp"

#include "runtime/backend/faults.hpp"
#include "runtime/backend/web_process_silence.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace runtime::webkit {

namespace {

using backend::WebProcessSilence;

constexpr const char* watch_key = "web-process-watch";

struct WebProcessWatch {
    // One for the view's whole life, so that the ends are counted across them.
    backend::WebProcessEnds ends;
    std::string address;
    WebProcessSilence silence;
    // The one timer, set for the deadline of the question out, while one is out.
    guint silence_timer = 0;
    // The process now ending was ended for its silence, not by whatever else asks the engine.
    bool ended_unanswered = false;

    ~WebProcessWatch() { stop_silence_timer(); }

    void stop_silence_timer() {
        if (silence_timer != 0) {
            g_source_remove(silence_timer);
            silence_timer = 0;
        }
    }
};

WebProcessWatch* watch_of(WebKitWebView* view) {
    return static_cast<WebProcessWatch*>(g_object_get_data(G_OBJECT(view), watch_key));
}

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
    watch.stop_silence_timer();
    watch.silence.process_ended();
    const bool unanswered =
        watch.ended_unanswered && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    watch.ended_unanswered = false;
    backend::web_process_ended(watch.ends,
                               unanswered ? backend::WebProcessEnd::Unresponsive : end_of(reason));
    webkit_web_view_load_uri(view, watch.address.c_str());
}

gboolean on_silence_deadline(gpointer data);

// Sets the one timer for the deadline the clock gives, or none when nothing is asked.
void time_the_silence(WebKitWebView* view, WebProcessWatch& watch) {
    watch.stop_silence_timer();
    const auto deadline = watch.silence.deadline();
    if (!deadline) {
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - WebProcessSilence::Clock::now());
    // The timer holds the view unowned: it goes with the watch when the view is finalized.
    watch.silence_timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(left.count(), 0)),
                                        on_silence_deadline, view);
}

// A process stopped that long (a loop, a deadlock, SIGSTOP) is ended, which the engine reports
// as web-process-terminated like any other end, and the page comes back through
// on_web_process_terminated.
gboolean on_silence_deadline(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto& watch = *watch_of(view);
    watch.silence_timer = 0;
    if (watch.silence.limit_reached(WebProcessSilence::Clock::now())) {
        watch.ended_unanswered = true;
        webkit_web_view_terminate_web_process(view);
    } else {
        time_the_silence(view, watch);
    }
    return G_SOURCE_REMOVE;
}

// An answer, or the error of a process that ended before it could answer: either way the
// question is no longer out (an ended process's question the clock has already dropped).
void on_question_answered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(source);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error)) {
        g_object_unref(value);
    }
    g_clear_error(&error);
    if (auto* watch = watch_of(view)) {
        watch->silence.answered(
            static_cast<WebProcessSilence::Question>(reinterpret_cast<std::uintptr_t>(data)));
        time_the_silence(view, *watch);
    }
}

} // namespace

void watch_web_process(WebKitWebView* view, std::string address,
                       std::chrono::milliseconds unanswered_limit) {
    auto* watch = new WebProcessWatch{{}, std::move(address), WebProcessSilence(unanswered_limit)};
    g_object_set_data_full(G_OBJECT(view), watch_key, watch,
                           [](gpointer data) { delete static_cast<WebProcessWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
}

void user_input_delivered(WebKitWebView* view) {
    auto* watch = watch_of(view);
    if (watch == nullptr) {
        return;
    }
    const auto question = watch->silence.input_delivered(WebProcessSilence::Clock::now());
    if (!question) {
        return;
    }
    // The trivial question: an expression that changes nothing, in the page's own world, which
    // the web process answers only when it runs. The view is held by the call until it ends.
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, nullptr, on_question_answered,
        reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(*question)));
    time_the_silence(view, *watch);
}

} // namespace runtime::webkit
