#pragma once

#include <span>
#include <string_view>

namespace services::shell {

// How a named program is reached on Linux, where there is no `open -a`.
enum class LinuxLaunch {
    Opener,      // the opener of the default handler itself
    Executable,  // `linux_executable [linux_argument] <address>`
    Unavailable, // no such program exists on Linux
};

// One text that the `with` argument accepts, and the program it names on each system.
struct OpenWithProgram {
    std::string_view accepted;   // compared with the lower-cased `with` text
    std::string_view macos_name; // handed to `/usr/bin/open <address> -a <name>`
    LinuxLaunch linux_launch;
    std::string_view linux_executable;
    std::string_view linux_argument; // an argument before the address, or empty
};

// Every accepted text, in the order of the table.
[[nodiscard]] std::span<const OpenWithProgram> open_with_programs();

// The entry for a `with` text, compared after ASCII lower-casing; null when none accepts it.
[[nodiscard]] const OpenWithProgram* find_program(std::string_view text);

} // namespace services::shell
