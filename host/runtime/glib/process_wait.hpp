#pragma once

#include <chrono>
#include <functional>
#include <gio/gio.h>
#include <string>
#include <sys/types.h>

namespace runtime::glib {

// How waiting for a child process came out.
struct ProcessWait {
    enum class Outcome {
        // It ended; `succeeded` says whether with status 0, `errors` is its standard error.
        Ended,
        // It was still running at the deadline and has been killed.
        TimedOut,
        // It could not be waited for; `errors` says why.
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    bool succeeded = false;
    std::string errors;
};

// Waits for `process`, started with its standard error piped, until `deadline` at the latest,
// reading its standard error meanwhile. Only a process still running at the deadline is killed,
// so that a child that hangs costs its caller no more than the time it was given; one that has
// ended by then, even long before the wait began, comes out as ended, with its status and what
// it wrote. Runs a main context of its own, so that nothing else the caller's thread has
// scheduled runs during the wait.
[[nodiscard]] ProcessWait wait_for_process(GSubprocess* process,
                                           std::chrono::steady_clock::time_point deadline);

// Where a child process stands, asked of the kernel rather than of GLib: GLib reaps a child on
// its worker thread some time after it has ended, and until then the child still has its
// identifier although it no longer runs.
struct ChildState {
    enum class Is {
        // Still running.
        Running,
        // Ended, and not reaped yet; `succeeded` says whether with status 0.
        EndedUnreaped,
        // Reaped already: its owner has its status.
        Reaped,
    };
    Is is = Is::Running;
    bool succeeded = false;
};

// Asks the kernel about the child `pid` without reaping it (waitid with WNOWAIT), so that its
// owner still can.
[[nodiscard]] ChildState ask_kernel_about_child(pid_t pid);

// wait_for_process with the question to the kernel made by `ask`: for tests, which cannot make
// GLib leave an ended child unreaped for as long as they need.
[[nodiscard]] ProcessWait wait_for_process(GSubprocess* process,
                                           std::chrono::steady_clock::time_point deadline,
                                           const std::function<ChildState(pid_t)>& ask);

} // namespace runtime::glib
