#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// Where links the user follows out of the page go: a service command that takes the address
// as one argument, for addresses that begin with one of `schemes`. Other links go nowhere.
struct LinkOpening {
    std::string service;
    std::string command;
    std::string address_argument;
    std::vector<std::string> schemes;
};

// What the window shell needs to know of the program it runs, beyond its configuration.
struct ProgramSettings {
    // Begins every line the shell writes to standard error ("name: ").
    std::string log_prefix;
    // The exit status after a fatal error: the application cannot be started, or a fault ends
    // it while it runs.
    int fatal_error_status = EXIT_FAILURE;
    // Shown by a window's view until its page has drawn, unless the window has a background
    // colour of its own; none leaves the web view's default.
    std::optional<std::string> first_page_colour;
    std::optional<LinkOpening> link_opening;
};

} // namespace runtime
