#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace runtime {

// The type a page file is served with, decided from its bytes and the requested path p (not
// the key that was found): a path ending in ".svg" goes by name alone; otherwise a recognised
// signature wins, and the name decides when there is none.
[[nodiscard]] std::string_view content_type_for(std::string_view path,
                                                std::span<const std::uint8_t> bytes);

// The type named by a file's leading bytes, or nothing. Recognised:
// - HTML: after leading whitespace, one of the usual opening tags ("<!DOCTYPE HTML", "<HTML",
//   "<HEAD", "<SCRIPT", "<BODY", "<P", "<!--" and the like, any ASCII case) followed by a space
//   or ">" (text/html);
// - XML: "<?xml" after leading whitespace (text/xml);
// - shell scripts: "#!" at the very start (text/x-sh);
// - PNG, GIF, JPEG, WebP, PDF, ZIP, gzip, WOFF, WOFF2 and WebAssembly by their magic numbers.
[[nodiscard]] std::optional<std::string_view>
sniff_content_type(std::span<const std::uint8_t> bytes);

// The type named by the part of the path after its last "." (all of it when there is none),
// compared with case; "text/html" for anything the table does not list.
[[nodiscard]] std::string_view content_type_by_name(std::string_view path);

} // namespace runtime
