#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runtime {

// The length of the well-formed UTF-8 sequence that begins at `bytes[at]`, or 0 when none does
// there (a byte that starts no sequence, or a sequence cut short or broken).
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// Reads bytes as UTF-8 and writes them back as valid UTF-8: every maximal ill-formed
// subsequence (Unicode's "substitution of maximal subparts") becomes one U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

} // namespace runtime
