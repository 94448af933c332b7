#pragma once

#include "runtime/program.hpp"

#include <string_view>

namespace runtime {

// The one way the program writes to standard error, and its one way out. Every line begins with
// the program's log prefix, and a failed start ends with its failed-start status. Set once,
// first thing at start; until then lines have no prefix and a failed start ends with
// EXIT_FAILURE.
void use_for_reports(const ProgramSettings& program);

// Writes the prefix, `text` and a line feed to standard error in one write.
void report(std::string_view text);

// Reports "fatal error on thread '<thread>': <message>", the one form of a fatal error, for a
// thread that leaves ending the start to another.
void report_fatal_error(std::string_view thread, std::string_view message);

// Ends the process with `status`, however it ends: the event loop's status and a failed start
// both leave here. First every worker pool finishes the tasks it was given (a launch the user
// asked for just before Quit still happens), and the threads that ran them end; then standard
// output and standard error are flushed, and the process ends with no clean-up of the
// program's own.
[[noreturn]] void end_process(int status);

// Ends the process with the failed-start status, through end_process.
[[noreturn]] void end_failed_start();

// Reports the fatal error (report_fatal_error) and ends the process with the failed-start
// status, before any window shows.
[[noreturn]] void fail_start(std::string_view thread, std::string_view message);

} // namespace runtime
