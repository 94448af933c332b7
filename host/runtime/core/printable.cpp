#include "printable.hpp"

#include "utf8.hpp"

#include <array>
#include <cstdint>
#include <cstdio>

namespace runtime {

namespace {

void append_escape(std::string& line, const char* format, unsigned value) {
    std::array<char, 8> escape{};
    const int length = std::snprintf(escape.data(), escape.size(), format, value);
    line.append(escape.data(), static_cast<std::size_t>(length));
}

// The code point of the well-formed sequence of `length` bytes at `bytes[at]`.
char32_t code_point(std::string_view bytes, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    static constexpr std::array<std::uint8_t, 5> lead_bits{0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = byte(0) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (byte(i) & 0x3FU);
    }
    return point;
}

// Characters that are no controls to a terminal but still break a line or move text across it
// wherever the line is shown as Unicode text (a log viewer, a journal's reader, an editor): the
// line and paragraph separators end a line there, the bidirectional embeddings, overrides and
// isolates reorder what follows them, and the marks (left-to-right, right-to-left, Arabic
// letter), invisible letters of their direction, reorder the digits and punctuation beside
// them, so a quoted name could show another text than the line holds.
bool breaks_or_reorders(char32_t point) {
    return point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x2028 && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

} // namespace

std::string printable(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            append_escape(line, "\\x%02x", byte);
            ++i;
            continue;
        }
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte == '\\') {
            line += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            append_escape(line, "\\x%02x", byte);
        } else if (byte == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
            append_escape(line, "\\u%04x", static_cast<std::uint8_t>(text[i + 1]));
        } else if (const char32_t point = code_point(text, i, length); breaks_or_reorders(point)) {
            append_escape(line, "\\u%04x", static_cast<unsigned>(point));
        } else {
            line.append(text.substr(i, length));
        }
        i += length;
    }
    return line;
}

} // namespace runtime
