#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace runtime {

// JSON text that is safe to splice into a script: plain ASCII, with "<" and the line and
// paragraph separators escaped, so no value can end a script element or a string early.
[[nodiscard]] std::string script_json(const nlohmann::json& value);

} // namespace runtime
