/*
 * Checks how a content type is chosen for a file from its first bytes and its name. Sniffing looks
 * for known openings and may find nothing, while the lookup by name falls back to text/html. The
 * combined function takes a ".svg" name first, then a sniffed type, then the name. Each test runs
 * a table through one of these three functions.
 */
#include "content_type.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {
namespace {

using namespace std::literals;

// The span borrows the text's memory and keeps its full length, including NUL bytes inside it.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct SniffCase {
    std::string_view content;
    // Empty when no signature is recognised, which is different from the text/html fallback of the
    // lookup by name.
    std::optional<std::string_view> type;
};

TEST(SniffContentType, RecognisesHtmlOpeningsFollowedBySpaceOrBracket) {
    // Tags match in either case after leading tabs, newlines, form feeds, carriage returns and
    // spaces. The byte after the opening decides: "<b>" passes, while "<bx>" does not, and a
    // newline there fails as well.
    const SniffCase cases[] = {
        {"<!DOCTYPE HTML>", "text/html"},
        {"<!doctype html>\n<html lang=\"en\">", "text/html"},
        {" \t\n\f\r<html>", "text/html"},
        {"<HEAD>", "text/html"},
        {"<script src=x>", "text/html"},
        {"<iframe>", "text/html"},
        {"<h1>Title</h1>", "text/html"},
        {"<div id=root>", "text/html"},
        {"<font>", "text/html"},
        {"<table>", "text/html"},
        {"<a href=x>", "text/html"},
        {"<style>", "text/html"},
        {"<title>", "text/html"},
        {"<b>bold</b>", "text/html"},
        {"<body>", "text/html"},
        {"<br>", "text/html"},
        {"<p>text", "text/html"},
        {"<!-- comment -->", "text/html"},
        {"<!-->", "text/html"},
        // The opening must be followed by a space or ">": other tags and bare prefixes fail.
        {"<html", std::nullopt},
        {"<html\n>", std::nullopt},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\">", std::nullopt},
        {"<bx>", std::nullopt},
        {"<h2>", std::nullopt},
        {"<!DOCTYPE svg>", std::nullopt},
        {"<!--comment-->", std::nullopt},
        // Only the listed whitespace may come first.
        {"\v<html>", std::nullopt},
        {"\xC2\xA0<html>", std::nullopt},
        {"x<html>", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(sniff_content_type(bytes(c.content)), c.type) << c.content;
    }
}

TEST(SniffContentType, RecognisesXmlScriptsAndBinaryFormatsByMagicNumber) {
    // The sv suffix keeps the NUL bytes; a plain literal would be cut at the first one when it
    // becomes a string_view. Leading whitespace is skipped before "<?xml" but not before "#!".
    // "RIFF" alone is not enough: "WEBP" must follow after four more bytes, so the WAVE case finds
    // nothing.
    const SniffCase cases[] = {
        {"<?xml version=\"1.0\"?><svg/>", "text/xml"},
        {"\n  <?xml version=\"1.0\"?>", "text/xml"},
        {"#!/bin/sh\necho hi\n", "text/x-sh"},
        {" #!/bin/sh", std::nullopt},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
        {"\x89PNG\r\n"sv, std::nullopt},
        {"GIF87a", "image/gif"},
        {"GIF89a\x01\x00"sv, "image/gif"},
        {"GIF90a", std::nullopt},
        {"\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"RIFF\x24\0\0\0WEBPVP8 "sv, "image/webp"},
        // The second part may end the text.
        {"RIFF\x24\0\0\0WEBP"sv, "image/webp"},
        {"RIFF\x24\0\0\0WEB"sv, std::nullopt},
        {"RIFF\x24\0\0\0WAVEfmt "sv, std::nullopt},
        {"%PDF-1.7", "application/pdf"},
        {"PK\x03\x04", "application/zip"},
        {"\x1F\x8B\x08\0"sv, "application/gzip"},
        {"wOFF\0\1\0\0"sv, "font/woff"},
        {"wOF2\0\1\0\0"sv, "font/woff2"},
        {"\0asm\1\0\0\0"sv, "application/wasm"},
        {"(function(){})();", std::nullopt},
        {"/*! styles */ body{}", std::nullopt},
        {"{\"a\":1}", std::nullopt},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(sniff_content_type(bytes(c.content)), c.type) << c.content;
    }
}

TEST(ContentTypeByName, ReadsThePartAfterTheLastDotWithCase) {
    // Without a dot the whole path serves as the extension, so "css" gives text/css. The last dot
    // counts even inside a directory name: "dir.css/file" yields "css/file", which is unknown and
    // falls back to text/html. The match is by case, so "a.JS" falls back too, and so does
    // "a.png", which has no entry of its own.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a.css", "text/css"},
        {"a.less", "text/css"},
        {"a.sass", "text/css"},
        {"a.styl", "text/css"},
        {"a.csv", "text/csv"},
        {"a.html", "text/html"},
        {"a.ico", "image/vnd.microsoft.icon"},
        {"assets/index-D1oxfW9g.js", "text/javascript"},
        {"a.mjs", "text/javascript"},
        {"a.json", "application/json"},
        {"a.jsonld", "application/ld+json"},
        {"a.mp4", "video/mp4"},
        {"a.rtf", "application/rtf"},
        {"favicon.svg", "image/svg+xml"},
        {"a.txt", "text/plain"},
        {"a.bin", "application/octet-stream"},
        {"archive.tar.css", "text/css"},
        {"a.JS", "text/html"},
        {"a.Svg", "text/html"},
        {"a.png", "text/html"},
        {"css", "text/css"},
        {"svg", "image/svg+xml"},
        {"dir.css/file", "text/html"},
        {"a.", "text/html"},
        {"", "text/html"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(content_type_by_name(path), type) << path;
    }
}

struct ForCase {
    std::string_view path;
    std::string_view content;
    std::string_view type;
};

TEST(ContentTypeFor, SvgByNameElseSniffedElseByName) {
    // The ".svg" shortcut matches by case. "FAVICON.SVG" with "<svg/>" is therefore sniffed, finds
    // nothing, and then ends at text/html by name.
    const ForCase cases[] = {
        // ".svg" skips sniffing even when the content looks like HTML.
        {"favicon.svg", "<!-- icon --> <svg/>", "image/svg+xml"},
        {"favicon.svg", "<html>", "image/svg+xml"},
        {"FAVICON.SVG", "<!doctype html>", "text/html"},
        {"FAVICON.SVG", "<svg/>", "text/html"},
        // A recognised signature wins over the name.
        {"missing.js", "<!doctype html>", "text/html"},
        {"style.css", "\x89PNG\r\n\x1A\n", "image/png"},
        {"feed.json", "<?xml version=\"1.0\"?>", "text/xml"},
        // Nothing recognised: the name decides.
        {"assets/index-D1oxfW9g.js", "(function(){})();", "text/javascript"},
        {"assets/index-BH4ujeMQ.css", "/*! styles */", "text/css"},
        {"notes.txt", "plain words", "text/plain"},
        {"index.html", "no markup here", "text/html"},
        {"download", "\x01\x02", "text/html"},
    };
    for (const ForCase& c : cases) {
        // Both path and content are printed on failure, since neither alone identifies a case: the
        // two svg names appear twice each.
        EXPECT_EQ(content_type_for(c.path, bytes(c.content)), c.type)
            << c.path << " / " << c.content;
    }
}

} // namespace
} // namespace runtime
