#include "process_wait.hpp"

#include "glib_ptr.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sys/wait.h>

namespace runtime::glib {

namespace {

struct Waiting {
    // The wait for the process has come back: it ended, or the wait failed (`error`).
    bool came_back = false;
    GErrorPtr error;
    // Its standard error has come to its end, or can be read no further.
    bool closed = false;
    std::string errors;
};

void on_waited(GObject* source, GAsyncResult* result, gpointer data) {
    auto* waiting = static_cast<Waiting*>(data);
    GError* error = nullptr;
    if (g_subprocess_wait_finish(G_SUBPROCESS(source), result, &error) == FALSE) {
        waiting->error = GErrorPtr(error);
    }
    waiting->came_back = true;
}

// Reads what the pipe holds now, without waiting for more; a bounded amount at a time, so that a
// writer that never stops cannot keep the wait from looking at its deadline.
void read_available(GPollableInputStream* stream, Waiting& waiting) {
    std::array<char, 4096> buffer{};
    for (int round = 0; round < 16 && !waiting.closed; ++round) {
        GError* raw_error = nullptr;
        const gssize got = g_pollable_input_stream_read_nonblocking(
            stream, buffer.data(), buffer.size(), nullptr, &raw_error);
        const GErrorPtr error(raw_error);
        if (got > 0) {
            waiting.errors.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got < 0 && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            return;
        } else {
            waiting.closed = true;
        }
    }
}

gboolean on_readable(GObject* stream, gpointer data) {
    auto& waiting = *static_cast<Waiting*>(data);
    read_available(G_POLLABLE_INPUT_STREAM(stream), waiting);
    return waiting.closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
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

gboolean wake(gpointer) {
    return G_SOURCE_REMOVE;
}

ChildState child_state(GSubprocess* process, const std::function<ChildState(pid_t)>& ask) {
    const char* identifier = g_subprocess_get_identifier(process);
    if (identifier == nullptr) {
        return {ChildState::Is::Reaped};
    }
    return ask(static_cast<pid_t>(std::atoi(identifier)));
}

} // namespace

ChildState ask_kernel_about_child(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child for its owner to reap.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        // ECHILD: reaped already (by GLib, between its identifier being read and this question).
        // Anything else cannot tell, and a process that cannot be told from a running one is
        // treated as one.
        return {errno == ECHILD ? ChildState::Is::Reaped : ChildState::Is::Running};
    }
    if (info.si_pid == 0) {
        return {ChildState::Is::Running};
    }
    return {ChildState::Is::EndedUnreaped, info.si_code == CLD_EXITED && info.si_status == 0};
}

ProcessWait wait_for_process(GSubprocess* process, std::chrono::steady_clock::time_point deadline) {
    return wait_for_process(process, deadline, ask_kernel_about_child);
}

ProcessWait wait_for_process(GSubprocess* process, std::chrono::steady_clock::time_point deadline,
                             const std::function<ChildState(pid_t)>& ask) {
    const GMainContextPtr context(g_main_context_new());
    const ThreadDefault own_context(context.get());
    const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Waiting waiting;
    g_subprocess_wait_async(process, cancellable.get(), on_waited, &waiting);
    auto* errors = G_POLLABLE_INPUT_STREAM(g_subprocess_get_stderr_pipe(process));
    const GSourcePtr reading(g_pollable_input_stream_create_source(errors, nullptr));
    g_source_set_callback(reading.get(), G_SOURCE_FUNC(on_readable), &waiting, nullptr);
    g_source_attach(reading.get(), context.get());

    bool timed_out = false;
    bool past_deadline = false;
    // Set when the kernel said at the deadline that the process had ended.
    std::optional<bool> ended_unreaped;
    while (!waiting.came_back || (!waiting.closed && !past_deadline)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!past_deadline && left.count() <= 0) {
            past_deadline = true;
            // Only a process still running now is killed, however long ago the other ended.
            const ChildState state =
                waiting.came_back ? ChildState{ChildState::Is::Reaped} : child_state(process, ask);
            if (state.is == ChildState::Is::Running) {
                // Its standard error may stay open in a child of its own, so the wait is
                // cancelled as well as the process killed.
                timed_out = true;
                g_subprocess_force_exit(process);
                g_cancellable_cancel(cancellable.get());
            } else {
                if (state.is == ChildState::Is::EndedUnreaped) {
                    // Its status is known now; GLib's answer is not waited for.
                    ended_unreaped = state.succeeded;
                    g_cancellable_cancel(cancellable.get());
                }
                // What it wrote before it ended is in the pipe; a child of its own may keep the
                // pipe open, so its end is not waited for.
                read_available(errors, waiting);
            }
            continue;
        }
        GSourcePtr timer;
        if (!past_deadline) {
            timer = GSourcePtr(g_timeout_source_new(
                static_cast<guint>(std::min<long long>(left.count(), G_MAXUINT))));
            g_source_set_callback(timer.get(), wake, nullptr, nullptr);
            g_source_attach(timer.get(), context.get());
        }
        g_main_context_iteration(context.get(), TRUE);
        if (timer) {
            g_source_destroy(timer.get());
        }
    }
    g_source_destroy(reading.get());

    ProcessWait result;
    if (timed_out) {
        result.outcome = ProcessWait::Outcome::TimedOut;
    } else if (ended_unreaped) {
        result.outcome = ProcessWait::Outcome::Ended;
        result.succeeded = *ended_unreaped;
        result.errors = std::move(waiting.errors);
    } else if (waiting.error) {
        result.errors = waiting.error.get()->message;
    } else {
        result.outcome = ProcessWait::Outcome::Ended;
        result.succeeded = g_subprocess_get_successful(process) != FALSE;
        result.errors = std::move(waiting.errors);
    }
    return result;
}

} // namespace runtime::glib
