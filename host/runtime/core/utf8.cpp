#include "utf8.hpp"

#include <cstdint>

namespace runtime {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t length; // bytes in the whole sequence; 0 when this byte cannot start one
    std::uint8_t low;   // allowed range of the second byte, which excludes overlong forms,
    std::uint8_t high;  // surrogates and code points above U+10FFFF
};

LeadByte classify(std::uint8_t byte) {
    if (byte < 0x80) {
        return {1, 0, 0};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (byte == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (byte == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (byte >= 0xE1 && byte <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (byte == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (byte == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    if (byte >= 0xF1 && byte <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    return {0, 0, 0};
}

// The bytes after the lead at `at` that continue its sequence validly, the lead counting as one.
std::size_t valid_prefix(std::string_view bytes, std::size_t at, const LeadByte& lead) {
    std::size_t valid = 1;
    while (valid < lead.length && at + valid < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + valid]);
        const std::uint8_t low = valid == 1 ? lead.low : 0x80;
        const std::uint8_t high = valid == 1 ? lead.high : 0xBF;
        if (byte < low || byte > high) {
            break;
        }
        ++valid;
    }
    return valid;
}

} // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    const LeadByte lead = classify(static_cast<std::uint8_t>(bytes[at]));
    if (lead.length == 0) {
        return 0;
    }
    return valid_prefix(bytes, at, lead) == lead.length ? lead.length : 0;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const LeadByte lead = classify(static_cast<std::uint8_t>(bytes[i]));
        if (lead.length == 0) {
            text += replacement_character;
            ++i;
            continue;
        }
        const std::size_t valid = valid_prefix(bytes, i, lead);
        if (valid == lead.length) {
            text.append(bytes.substr(i, valid));
        } else {
            text += replacement_character;
        }
        i += valid;
    }
    return text;
}

} // namespace runtime
