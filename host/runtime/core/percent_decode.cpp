/*
 * Decodes percent escapes in a single pass, copying whatever is not a complete escape.
 */
#include "percent_decode.hpp"

namespace runtime {

std::optional<int> hex_digit_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return std::nullopt;
}

// A decoded byte is not read again, so "%2541" gives "%41" and not "A".
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Both digits must lie inside the text: "%41" passes, while "%4" at the end is copied as
        // it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_digit_value(text[i + 1]);
            const auto low = hex_digit_value(text[i + 2]);
            if (high && low) {
                bytes += static_cast<char>(*high * 16 + *low);
                i += 3;
                continue;
            }
        }
        bytes += text[i];
        ++i;
    }
    return bytes;
}

} // namespace runtime
