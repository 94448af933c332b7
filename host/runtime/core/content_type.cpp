/*
 * Chooses the content type for a file from its leading bytes and its path. Signatures are tried
 * first at the very start, then HTML and XML openings after any leading whitespace, and the table
 * of name endings settles what the bytes leave open. The tables are constant and nothing is kept
 * between calls, so the returned views, which refer to literals, outlive the path and bytes passed
 * in.
 */
#include "content_type.hpp"

#include <array>

namespace runtime {
namespace {

struct NamedType {
    std::string_view ending;
    std::string_view type;
};

// Endings are stored without the dot and in lower case. PNG and WOFF have no entry, so a file
// named "logo.png" whose bytes match no signature or markup gets default_type.
constexpr std::array types_by_name{
    NamedType{"css", "text/css"},
    NamedType{"less", "text/css"},
    NamedType{"sass", "text/css"},
    NamedType{"styl", "text/css"},
    NamedType{"csv", "text/csv"},
    NamedType{"html", "text/html"},
    NamedType{"ico", "image/vnd.microsoft.icon"},
    NamedType{"js", "text/javascript"},
    NamedType{"mjs", "text/javascript"},
    NamedType{"json", "application/json"},
    NamedType{"jsonld", "application/ld+json"},
    NamedType{"mp4", "video/mp4"},
    NamedType{"rtf", "application/rtf"},
    NamedType{"svg", "image/svg+xml"},
    NamedType{"txt", "text/plain"},
    NamedType{"bin", "application/octet-stream"},
};

constexpr std::string_view default_type = "text/html";

// Upper case, as the comparison folds the page's bytes to upper case.
constexpr std::array<std::string_view, 17> html_openings{"<!DOCTYPE HTML",
                                                         "<HTML",
                                                         "<HEAD",
                                                         "<SCRIPT",
                                                         "<IFRAME",
                                                         "<H1",
                                                         "<DIV",
                                                         "<FONT",
                                                         "<TABLE",
                                                         "<A",
                                                         "<STYLE",
                                                         "<TITLE",
                                                         "<B",
                                                         "<BODY",
                                                         "<BR",
                                                         "<P",
                                                         "<!--"};

// A signature: bytes at the start, and for container formats a second part further in.
struct MagicNumber {
    std::string_view start;
    std::string_view type;
    // Counted from the start of the file, not from the end of the first part. An empty second part
    // means that the start alone decides.
    std::size_t later_offset = 0;
    std::string_view later = {};
};

// No start here is a prefix of another, so the order does not affect the result. The WebAssembly
// entry gives its length because a view built from the bare literal would stop at the zero byte
// and be empty, which matches every file.
constexpr std::array magic_numbers{
    MagicNumber{"\x89PNG\r\n\x1A\n", "image/png"},
    MagicNumber{"GIF87a", "image/gif"},
    MagicNumber{"GIF89a", "image/gif"},
    MagicNumber{"\xFF\xD8\xFF", "image/jpeg"},
    MagicNumber{"RIFF", "image/webp", 8, "WEBP"},
    MagicNumber{"%PDF-", "application/pdf"},
    MagicNumber{"PK\x03\x04", "application/zip"},
    MagicNumber{"\x1F\x8B\x08", "application/gzip"},
    MagicNumber{"wOFF", "font/woff"},
    MagicNumber{"wOF2", "font/woff2"},
    MagicNumber{std::string_view("\0asm", 4), "application/wasm"},
    MagicNumber{"#!", "text/x-sh"},
};

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Spelled out rather than left to std::isspace, which depends on the locale, also accepts vertical
// tab and is undefined for negative char values.
bool is_sniff_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the text is folded, so a prefix holding a lower-case letter could never match.
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view upper_prefix) {
    if (text.size() < upper_prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
        if (ascii_upper(text[i]) != upper_prefix[i]) {
            return false;
        }
    }
    return true;
}

bool opens_html(std::string_view text) {
    for (const std::string_view opening : html_openings) {
        // The size test keeps the read of the following byte in range; a file that ends right
        // after the tag name is not taken as HTML.
        if (starts_with_ignoring_ascii_case(text, opening) && text.size() > opening.size()) {
            const char next = text[opening.size()];
            // The following byte keeps short names from matching longer ones: "<body>" fits "<B",
            // but the next byte is "o", so the loop goes on until "<BODY" is followed by ">".
            if (next == ' ' || next == '>') {
                return true;
            }
        }
    }
    return false;
}

bool has_magic(std::string_view text, const MagicNumber& magic) {
    if (!text.starts_with(magic.start)) {
        return false;
    }
    // For WebP the text needs at least 8 + 4 = 12 bytes; a RIFF file with other bytes at offset 8
    // is not matched. Without the size test, substr would throw once the offset lay past the end.
    return magic.later.empty() ||
           (text.size() >= magic.later_offset + magic.later.size() &&
            text.substr(magic.later_offset, magic.later.size()) == magic.later);
}

} // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
    const std::string_view text = as_text(bytes);
    for (const MagicNumber& magic : magic_numbers) {
        if (has_magic(text, magic)) {
            return magic.type;
        }
    }
    std::size_t start = 0;
    while (start < text.size() && is_sniff_whitespace(text[start])) {
        ++start;
    }
    // Only the markup checks see the shortened text. A signature after leading whitespace is not
    // recognised.
    const std::string_view markup = text.substr(start);
    if (opens_html(markup)) {
        return "text/html";
    }
    if (markup.starts_with("<?xml")) {
        return "text/xml";
    }
    return std::nullopt;
}

std::string_view content_type_by_name(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // With no dot the whole path is compared, so a file named just "json" gets the JSON type.
    const std::string_view ending = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const NamedType& named : types_by_name) {
        if (named.ending == ending) {
            return named.type;
        }
    }
    return default_type;
}

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
    // Must come before sniffing: an SVG file that opens with "<?xml" would otherwise be served as
    // text/xml.
    if (path.ends_with(".svg")) {
        return content_type_by_name(path);
    }
    // Bytes outrank the name here: PNG data stored as "photo.txt" is served as image/png.
    if (const auto sniffed = sniff_content_type(bytes); sniffed && *sniffed != "text/plain") {
        return *sniffed;
    }
    return content_type_by_name(path);
}

} // namespace runtime
