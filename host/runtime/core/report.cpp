#include "runtime/report.hpp"

#include "printable.hpp"
#include "runtime/backend/thread_pool.hpp"
#include "runtime/thread_name.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace runtime {

namespace {

// Written once at start, before any other thread reports; read under the lock afterwards.
std::mutex settings_lock;
std::string log_prefix;
int fatal_error_status = EXIT_FAILURE;

} // namespace

void use_for_reports(const ProgramSettings& program) {
    const std::lock_guard lock(settings_lock);
    log_prefix = program.log_prefix;
    fatal_error_status = program.fatal_error_status;
}

void report(std::string_view text) {
    std::string line;
    {
        const std::lock_guard lock(settings_lock);
        line = log_prefix;
    }
    line.append(printable(text)).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void report_fatal_error(std::string_view message) {
    std::string text = "fatal error on thread '";
    text.append(this_thread_name()).append("': ").append(message);
    report(text);
}

namespace {

// The one latch every end goes through (report.hpp). Trivially destructible, so it holds while
// the process ends, whatever a library does meanwhile.
struct EndLatch {
    std::atomic_flag taken;
    // The first end's status; written before `said`.
    std::atomic<int> status{EXIT_FAILURE};
    // Set once the first end's line, if any, is out.
    std::atomic<bool> said{false};
};
constinit EndLatch latch;

// Every end after the first. It does not wait for the first end to finish the workers, which
// may be waiting for this very thread, a worker: it ends the process as the first end would, with
// the same status, only without the rest of the workers' tasks.
[[noreturn]] void end_as_the_first_did() {
    latch.said.wait(false);
    std::fflush(nullptr);
    std::_Exit(latch.status.load());
}

// The first end: its status, its line, the workers' tasks, then the process ends.
[[noreturn]] void end_first(int status, std::optional<std::string_view> fatal_message) {
    latch.status.store(status);
    if (fatal_message) {
        report_fatal_error(*fatal_message);
    }
    latch.said.store(true);
    latch.said.notify_all();
    // The workers are finished rather than their state made to outlive them: a task still on a
    // worker (a launch the user asked for) reads the program's state (the names it set in the
    // environment, the report prefix), and any of it could be destroyed under it by exit()'s
    // static destructors. Once the workers have ended, only this thread runs the program's code,
    // and the process ends with _Exit, which runs no destructor at all: the toolkit's own
    // threads, which the program cannot end, never see a library's state torn down under them
    // either, and a failed start ends at once, as it must.
    ThreadPool::finish_every_pool();
    std::fflush(nullptr);
    std::_Exit(status);
}

[[noreturn]] void end(int status, std::optional<std::string_view> fatal_message) {
    if (latch.taken.test_and_set()) {
        end_as_the_first_did();
    }
    end_first(status, fatal_message);
}

int fatal_status() {
    const std::lock_guard lock(settings_lock);
    return fatal_error_status;
}

} // namespace

void end_process(int status) {
    end(status, std::nullopt);
}

void end_with_fatal_status() {
    end(fatal_status(), std::nullopt);
}

void end_with_fatal_error(std::string_view message) {
    end(fatal_status(), message);
}

} // namespace runtime
