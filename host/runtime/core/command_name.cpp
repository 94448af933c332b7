/*
 * Joins a service and a command into one prefixed name, and splits such a name again.
 */
#include "runtime/command_name.hpp"

namespace runtime {

std::string service_command_name(std::string_view service, std::string_view command) {
    std::string name(service_command_prefix);
    name.append(service).append("|").append(command);
    return name;
}

std::optional<ServiceCommand> split_service_command(std::string_view name) {
    if (!name.starts_with(service_command_prefix)) {
        return std::nullopt;
    }
    name.remove_prefix(service_command_prefix.size());
    const auto bar = name.find('|');
    if (bar == std::string_view::npos) {
        return ServiceCommand{name, {}};
    }
    const std::string_view command = name.substr(bar + 1);
    // A second bar ends the command: after the prefix, "window|print|x" gives "window" and
    // "print", and the rest is dropped.
    return ServiceCommand{name.substr(0, bar), command.substr(0, command.find('|'))};
}

} // namespace runtime
