#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// The value of one hexadecimal digit, either case; none for any other character.
[[nodiscard]] std::optional<int> hex_digit_value(char digit);

// Replaces every "%" followed by two hexadecimal digits with the byte they name. A "%" without
// two such digits stays as it is. The result is raw bytes, not necessarily valid UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view text);

} // namespace runtime
