#pragma once

#include <array>
#include <string_view>

namespace services::shell {

// The service's name and its one command: the page calls "plugin:shell|open" with `path`.
inline constexpr std::string_view service_name = "shell";
inline constexpr std::string_view open_command_name = "open";
inline constexpr std::string_view open_path_argument = "path";

// How a link the user follows out of the page must begin for it to go to the default handler:
// web, mail and phone addresses. The link handler script and the web view both take this list;
// the open pattern then checks the whole address.
inline constexpr std::array<std::string_view, 4> link_schemes = {"http://", "https://",
                                                                 "mailto:", "tel:"};

} // namespace services::shell
