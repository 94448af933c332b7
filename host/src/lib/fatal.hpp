#pragma once

#include <string_view>

namespace app_lib {

inline constexpr int fatal_exit_status = 101;

// Writes the fatal-error report for a thread to standard error.
void report_fatal(std::string_view thread_name, std::string_view message);

// Reports a fatal error and ends the process at once with the fatal exit status.
[[noreturn]] void fail(std::string_view thread_name, std::string_view message);

} // namespace app_lib
