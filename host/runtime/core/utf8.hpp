#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Reads bytes as UTF-8 and writes them back as valid UTF-8: every maximal ill-formed
// subsequence (Unicode's "substitution of maximal subparts") becomes one U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

} // namespace runtime
