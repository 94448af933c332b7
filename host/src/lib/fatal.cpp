/*
 * Formats a thread's fatal error as one line on stderr, flushes it, then ends the process without
 * running exit handlers or static destructors.
 */
#include "lib/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace app_lib {

void report_fatal(std::string_view thread_name, std::string_view message) {
    std::string line = "tavroOVAMI: fatal error on thread '" + std::string(thread_name) +
                       "': " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void fail(std::string_view thread_name, std::string_view message) {
    report_fatal(thread_name, message);
    std::_Exit(fatal_exit_status);
}

} // namespace app_lib
