#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// A page call's command name is "plugin:" + service + "|" + command for a service's command
// ("plugin:shell|open"); a name without the prefix is for the application's own handler.
inline constexpr std::string_view service_command_prefix = "plugin:";

// "shell", "open" → "plugin:shell|open".
[[nodiscard]] std::string service_command_name(std::string_view service, std::string_view command);

struct ServiceCommand {
    std::string_view service;
    std::string_view command;
};

// "plugin:shell|open" → shell, open; "plugin:shell" → shell and an empty command; the command
// ends at a further "|". Nothing for a name without the prefix.
[[nodiscard]] std::optional<ServiceCommand> split_service_command(std::string_view name);

} // namespace runtime
