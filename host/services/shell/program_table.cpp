#include "shell/program_table.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace services::shell {

namespace {

// On Linux each name maps to its nearest equivalent, looked up by the launcher in fixed system
// directories: "open" and "xdg-open" both mean "the default handler", so they use the build's
// opener; "gio" opens through `gio open`; the desktop openers and browsers run their own
// executables (Chrome ships as "google-chrome"). Safari and the Windows "start" have no Linux
// counterpart, so naming them fails as a missing program would.
constexpr std::array programs{
    OpenWithProgram{"open", "open", LinuxLaunch::Opener, "", ""},
    OpenWithProgram{"start", "start", LinuxLaunch::Unavailable, "", ""},
    OpenWithProgram{"xdg-open", "xdg-open", LinuxLaunch::Opener, "", ""},
    OpenWithProgram{"gio", "gio", LinuxLaunch::Executable, "gio", "open"},
    OpenWithProgram{"gnome-open", "gnome-open", LinuxLaunch::Executable, "gnome-open", ""},
    OpenWithProgram{"kde-open", "kde-open", LinuxLaunch::Executable, "kde-open", ""},
    OpenWithProgram{"wslview", "wslview", LinuxLaunch::Executable, "wslview", ""},
    OpenWithProgram{"firefox", "Firefox", LinuxLaunch::Executable, "firefox", ""},
    OpenWithProgram{"chrome", "Google Chrome", LinuxLaunch::Executable, "google-chrome", ""},
    OpenWithProgram{"google chrome", "Google Chrome", LinuxLaunch::Executable, "google-chrome", ""},
    OpenWithProgram{"chromium", "Chromium", LinuxLaunch::Executable, "chromium", ""},
    OpenWithProgram{"safari", "Safari", LinuxLaunch::Unavailable, "", ""},
};

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

} // namespace

std::span<const OpenWithProgram> open_with_programs() {
    return programs;
}

const OpenWithProgram* find_program(std::string_view text) {
    const std::string lower = ascii_lower(text);
    const auto found = std::find_if(programs.begin(), programs.end(),
                                    [&](const OpenWithProgram& p) { return p.accepted == lower; });
    return found == programs.end() ? nullptr : &*found;
}

} // namespace services::shell
