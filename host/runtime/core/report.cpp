#include "runtime/report.hpp"

#include "printable.hpp"
#include "runtime/backend/thread_pool.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

void report_fatal_error(std::string_view thread, std::string_view message) {
    std::string text = "fatal error on thread '";
    text.append(thread).append("': ").append(message);
    report(text);
}

// The workers are finished rather than their state made to outlive them: a task still on a
// worker (a launch the user asked for) reads the program's state (the names it set in the
// environment, the report prefix), and any of it could be destroyed under it by exit()'s static
// destructors. Once the workers have ended, only this thread runs the program's code, and the
// process ends with _Exit, which runs no destructor at all: the toolkit's own threads, which the
// program cannot end, never see a library's state torn down under them either, and a failed
// start ends at once, as it must.
void end_process(int status) {
    // Trivially destructible, so it holds while the process ends.
    static std::atomic_flag ending;
    if (ending.test_and_set()) {
        // Another thread is ending the process and may be waiting for this one, a worker, to
        // finish its task: end now rather than wait for each other.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    ThreadPool::finish_every_pool();
    std::fflush(nullptr);
    std::_Exit(status);
}

void end_with_fatal_status() {
    int status = EXIT_FAILURE;
    {
        const std::lock_guard lock(settings_lock);
        status = fatal_error_status;
    }
    end_process(status);
}

void end_with_fatal_error(std::string_view thread, std::string_view message) {
    report_fatal_error(thread, message);
    end_with_fatal_status();
}

} // namespace runtime
