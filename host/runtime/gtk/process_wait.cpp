#include "process_wait.hpp"

#include <algorithm>

namespace runtime::gtk {

namespace {

struct Waiting {
    bool done = false;
    bool ran = false;
    GBytes* errors = nullptr;
    GError* error = nullptr;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    waiting->ran = g_subprocess_communicate_finish(G_SUBPROCESS(source), result, nullptr,
                                                   &waiting->errors, &waiting->error) != FALSE;
    waiting->done = true;
}

gboolean wake(gpointer) {
    return G_SOURCE_REMOVE;
}

} // namespace

ProcessWait wait_for_process(GSubprocess* process, std::chrono::steady_clock::time_point deadline) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    Waiting waiting;
    g_subprocess_communicate_async(process, nullptr, cancellable, on_communicated, &waiting);

    bool timed_out = false;
    while (!waiting.done) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!timed_out && left.count() <= 0) {
            // Its standard error may stay open in a child of its own, so the reading is
            // cancelled as well as the process killed.
            timed_out = true;
            g_subprocess_force_exit(process);
            g_cancellable_cancel(cancellable);
            continue;
        }
        GSource* timer = nullptr;
        if (!timed_out) {
            timer = g_timeout_source_new(
                static_cast<guint>(std::min<long long>(left.count(), G_MAXUINT)));
            g_source_set_callback(timer, wake, nullptr, nullptr);
            g_source_attach(timer, context);
        }
        g_main_context_iteration(context, TRUE);
        if (timer != nullptr) {
            g_source_destroy(timer);
            g_source_unref(timer);
        }
    }

    ProcessWait result;
    if (timed_out) {
        result.outcome = ProcessWait::Outcome::TimedOut;
    } else if (!waiting.ran) {
        result.errors = waiting.error != nullptr ? waiting.error->message : "unknown error";
    } else {
        result.outcome = ProcessWait::Outcome::Ended;
        result.succeeded = g_subprocess_get_successful(process) != FALSE;
        if (waiting.errors != nullptr) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_bytes_get_data(waiting.errors, &size));
            result.errors.assign(bytes != nullptr ? bytes : "", size);
        }
    }
    if (waiting.errors != nullptr) {
        g_bytes_unref(waiting.errors);
    }
    if (waiting.error != nullptr) {
        g_error_free(waiting.error);
    }
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

} // namespace runtime::gtk
