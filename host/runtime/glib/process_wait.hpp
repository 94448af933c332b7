#pragma once

#include <chrono>
#include <gio/gio.h>
#include <string>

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

} // namespace runtime::glib
