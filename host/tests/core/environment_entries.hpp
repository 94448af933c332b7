#pragma once

// Reading an environment as a list of "NAME=value" entries, as user_environment() gives it and a
// launched program's /proc/<pid>/environ holds it. For the core's tests and the service's.
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The value `name` has in `entries`, if any.
inline std::optional<std::string> value_in(const std::vector<std::string>& entries,
                                           const std::string& name) {
    for (const std::string& entry : entries) {
        if (entry.starts_with(name + "=")) {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

} // namespace test_support
