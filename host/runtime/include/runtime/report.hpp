#pragma once

#include "runtime/program.hpp"

#include <string_view>

namespace runtime {

// The one way the program writes to standard error: every line begins with the program's log
// prefix, and a failed start ends with its failed-start status. Set once, first thing at start;
// until then lines have no prefix and a failed start ends with EXIT_FAILURE.
void use_for_reports(const ProgramSettings& program);

// Writes the prefix, `text` and a line feed to standard error in one write.
void report(std::string_view text);

// Ends the process at once with the failed-start status, with no clean-up of the program's own.
[[noreturn]] void end_failed_start();

// Reports "fatal error on thread '<thread>': <message>" and ends the process at once with the
// failed-start status, before any window shows.
[[noreturn]] void fail_start(std::string_view thread, std::string_view message);

} // namespace runtime
