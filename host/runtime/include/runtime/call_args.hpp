#pragma once

#include "runtime/call.hpp"
#include "runtime/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// Reading one argument of a call, with the error texts the page receives.
[[nodiscard]] Result<std::string> required_string_arg(const HostCall& call, std::string_view key,
                                                      std::string_view command);
[[nodiscard]] Result<std::optional<std::string>>
optional_string_arg(const HostCall& call, std::string_view key, std::string_view command);

} // namespace runtime
