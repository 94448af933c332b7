#include "runtime/report.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace runtime {

namespace {

// Written once at start, before any other thread reports; read under the lock afterwards.
std::mutex settings_lock;
std::string log_prefix;
int failed_start_status = EXIT_FAILURE;

} // namespace

void use_for_reports(const ProgramSettings& program) {
    const std::lock_guard lock(settings_lock);
    log_prefix = program.log_prefix;
    failed_start_status = program.failed_start_status;
}

void report(std::string_view text) {
    std::string line;
    {
        const std::lock_guard lock(settings_lock);
        line = log_prefix;
    }
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void end_failed_start() {
    int status = EXIT_FAILURE;
    {
        const std::lock_guard lock(settings_lock);
        status = failed_start_status;
    }
    std::_Exit(status);
}

void fail_start(std::string_view thread, std::string_view message) {
    std::string text = "fatal error on thread '";
    text.append(thread).append("': ").append(message);
    report(text);
    end_failed_start();
}

} // namespace runtime
