#include "web_process_watch.hpp"

#include "runtime/backend/faults.hpp"
#include "runtime/backend/web_process_silence.hpp"
#include "toolkit.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace runtime::webkit {

namespace {

using backend::WebProcessSilence;

constexpr const char* watch_key = "web-process-watch";

struct WebProcessWatch {
    // One for the view's whole life, so that the ends are counted across them.
    backend::WebProcessEnds ends;
    std::string address;
    WebProcessSilence silence;
    // The one timer, due at the clock's next beat, while it gives one.
    guint beat_timer = 0;
    // The verdict once the limit is reached, taken after what the engine has received.
    guint verdict = 0;
    // The widget the view shows the page's script dialog in, while one is open and was found,
    // held so that its leaving the view is seen.
    GtkWidget* dialog = nullptr;
    gulong dialog_handler = 0;
    // The process now ending was ended for its silence, not by whatever else asks the engine.
    bool ended_unanswered = false;

    ~WebProcessWatch() {
        stop_timers();
        stop_watching_dialog();
    }

    void stop_beat_timer() { g_clear_handle_id(&beat_timer, g_source_remove); }

    void stop_timers() {
        stop_beat_timer();
        g_clear_handle_id(&verdict, g_source_remove);
    }

    void stop_watching_dialog() {
        if (dialog != nullptr) {
            g_signal_handler_disconnect(dialog, dialog_handler);
            g_object_unref(dialog);
            dialog = nullptr;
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
    watch.stop_timers();
    watch.stop_watching_dialog();
    watch.silence.process_ended();
    const bool unanswered =
        watch.ended_unanswered && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    watch.ended_unanswered = false;
    backend::web_process_ended(watch.ends,
                               unanswered ? backend::WebProcessEnd::Unresponsive : end_of(reason));
    webkit_web_view_load_uri(view, watch.address.c_str());
}

gboolean on_beat(gpointer data);

// Sets the one timer for the clock's next beat, or none when it gives none.
void time_the_silence(WebKitWebView* view, WebProcessWatch& watch) {
    watch.stop_beat_timer();
    const auto due = watch.silence.next_beat();
    if (!due) {
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*due - WebProcessSilence::Clock::now());
    // The timer holds the view unowned: it goes with the watch when the view is finalized.
    watch.beat_timer =
        g_timeout_add(static_cast<guint>(std::max<std::int64_t>(left.count(), 0)), on_beat, view);
}

// A process stopped that long (a loop, a deadlock, SIGSTOP) is ended, which the engine reports
// as web-process-terminated like any other end, and the page comes back through
// on_web_process_terminated. Taken last of all that is ready, and counted once more: an answer
// the engine has received by now is read first, and a program held still since the beat gets a
// beat on time before it judges.
gboolean on_verdict(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto& watch = *watch_of(view);
    watch.verdict = 0;
    watch.silence.beat(WebProcessSilence::Clock::now());
    if (watch.silence.limit_reached()) {
        watch.ended_unanswered = true;
        webkit_web_view_terminate_web_process(view);
    } else {
        time_the_silence(view, watch);
    }
    return G_SOURCE_REMOVE;
}

gboolean on_beat(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto& watch = *watch_of(view);
    watch.beat_timer = 0;
    watch.silence.beat(WebProcessSilence::Clock::now());
    if (!watch.silence.limit_reached()) {
        time_the_silence(view, watch);
    } else if (watch.verdict == 0) {
        // The timer runs before the engine's own sources (its messages come at
        // G_PRIORITY_HIGH_IDLE), so when both are ready, the answer would still wait.
        watch.verdict = g_idle_add_full(G_PRIORITY_LOW, on_verdict, view, nullptr);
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

// The dialog's widget has left the view: the user or a driver answered it, and the page runs on.
void on_dialog_parent_changed(GObject* dialog, GParamSpec*, gpointer data) {
    if (gtk_widget_get_parent(GTK_WIDGET(dialog)) != nullptr) {
        return;
    }
    auto* view = static_cast<WebKitWebView*>(data);
    if (auto* watch = watch_of(view)) {
        watch->stop_watching_dialog();
        watch->silence.dialog_closed(WebProcessSilence::Clock::now());
        time_the_silence(view, *watch);
    }
}

// The page has opened a script dialog (alert, confirm, prompt, or the question before leaving
// it) and waits in that call until the user has answered it: its silence is not counted until
// then. No signal says when the dialog closes, so the handler shows it itself, as the view's
// own handler does (whose TRUE ends the emission, so that no handler runs after it), and
// watches the widget that handler adds to the view for the dialog: it leaves the view as the
// dialog closes. Should it not be found, the page's next answer says that it has closed.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
    auto& watch = *static_cast<WebProcessWatch*>(data);
    watch.stop_watching_dialog();
    watch.silence.dialog_opened(WebProcessSilence::Clock::now());
    time_the_silence(view, watch);
    auto* show = WEBKIT_WEB_VIEW_GET_CLASS(view)->script_dialog;
    if (show == nullptr) {
        return FALSE;
    }
    const std::vector<GtkWidget*> before = toolkit::children_of(GTK_WIDGET(view));
    const gboolean shown = show(view, dialog);
    for (GtkWidget* child : toolkit::children_of(GTK_WIDGET(view))) {
        if (std::find(before.begin(), before.end(), child) == before.end()) {
            watch.dialog = GTK_WIDGET(g_object_ref(child));
            watch.dialog_handler = g_signal_connect(child, "notify::parent",
                                                    G_CALLBACK(on_dialog_parent_changed), view);
            break;
        }
    }
    return shown;
}

} // namespace

void watch_web_process(WebKitWebView* view, std::string address,
                       std::chrono::milliseconds unanswered_limit) {
    auto* watch = new WebProcessWatch{{}, std::move(address), WebProcessSilence(unanswered_limit)};
    g_object_set_data_full(G_OBJECT(view), watch_key, watch,
                           [](gpointer data) { delete static_cast<WebProcessWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), watch);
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
