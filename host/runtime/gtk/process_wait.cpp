/*
 * Blocks the calling thread until a subprocess has ended or a deadline has passed, and collects
 * what it wrote to standard error. The asynchronous GIO call runs on a main context made for this
 * one wait, which the loop turns by hand until the callback has filled the shared state; the
 * result is read from that state afterwards.
 */
#include "process_wait.hpp"

#include "glib_ptr.hpp"

#include <algorithm>

namespace runtime::gtk {

namespace {

// Lives on the waiting function's stack while the callback holds a bare pointer to it, so the loop
// may not be left before `done` is set.
struct Waiting {
    bool done = false;
    bool ran = false;
    GBytesPtr errors;
    GErrorPtr error;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    GBytes* errors = nullptr;
    GError* error = nullptr;
    waiting->ran = g_subprocess_communicate_finish(G_SUBPROCESS(source), result, nullptr, &errors,
                                                   &error) != FALSE;
    waiting->errors = GBytesPtr(errors);
    waiting->error = GErrorPtr(error);
    waiting->done = true;
}

// Makes `context` the calling thread's default for as long as it lives, so that the
// subprocess's callbacks come to it and to nobody else's loop.
class ThreadDefault {
  public:
    explicit ThreadDefault(GMainContext* context) : context_(context) {
        g_main_context_push_thread_default(context_);
    }
    ThreadDefault(const ThreadDefault&) = delete;
    ThreadDefault& operator=(const ThreadDefault&) = delete;
    ~ThreadDefault() { g_main_context_pop_thread_default(context_); }

  private:
    GMainContext* context_;
};

// Does nothing itself: being dispatched is enough to make the blocking iteration return, so that
// the loop looks at the deadline again.
gboolean wake(gpointer) {
    return G_SOURCE_REMOVE;
}

} // namespace

ProcessWait wait_for_process(GSubprocess* process, std::chrono::steady_clock::time_point deadline) {
    const GMainContextPtr context(g_main_context_new());
    // Pushed before the asynchronous call starts, since GIO delivers the callback to the context
    // that is the thread's default at that moment.
    const ThreadDefault own_context(context.get());
    const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Waiting waiting;
    g_subprocess_communicate_async(process, nullptr, cancellable.get(), on_communicated, &waiting);

    bool timed_out = false;
    while (!waiting.done) {
        // Rounded up, so 0.4 ms left gives a 1 ms timer; rounding down would give 0 and a timeout
        // before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!timed_out && left.count() <= 0) {
            // Its standard error may stay open in a child of its own, so the reading is
            // cancelled as well as the process killed.
            timed_out = true;
            g_subprocess_force_exit(process);
            g_cancellable_cancel(cancellable.get());
            continue;
        }
        GSourcePtr timer;
        if (!timed_out) {
            timer = GSourcePtr(g_timeout_source_new(
                static_cast<guint>(std::min<long long>(left.count(), G_MAXUINT))));
            g_source_set_callback(timer.get(), wake, nullptr, nullptr);
            g_source_attach(timer.get(), context.get());
        }
        g_main_context_iteration(context.get(), TRUE);
        if (timer) {
            // The iteration may have returned for another source, and dropping the reference alone
            // would leave the timer attached to the context.
            g_source_destroy(timer.get());
        }
    }

    ProcessWait result;
    if (timed_out) {
        result.outcome = ProcessWait::Outcome::TimedOut;
    } else if (!waiting.ran) {
        result.errors = waiting.error ? waiting.error.get()->message : "unknown error";
    } else {
        result.outcome = ProcessWait::Outcome::Ended;
        result.succeeded = g_subprocess_get_successful(process) != FALSE;
        if (waiting.errors) {
            gsize size = 0;
            const auto* bytes =
                static_cast<const char*>(g_bytes_get_data(waiting.errors.get(), &size));
            // GBytes may give a null pointer when it is empty.
            result.errors.assign(bytes != nullptr ? bytes : "", size);
        }
    }
    return result;
}

} // namespace runtime::gtk
