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
        } else {
            line.append(text.substr(i, length));
        }
        i += length;
    }
    return line;
}

} // namespace runtime
