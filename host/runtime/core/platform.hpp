#pragma once

// What the core needs of the operating system, one small file per platform under platform/,
// picked by the build.

#include <cstdint>
#include <span>
#include <string_view>

namespace runtime::platform {

// The platform's name as permission rules spell it ("linux", "macOS", "windows").
[[nodiscard]] std::string_view name();

// Fills `bytes` from the system's entropy source; aborts the process when that source fails,
// since every caller needs values that a page cannot guess.
void fill_from_entropy(std::span<std::uint8_t> bytes);

// Whether `text` matches the shell-style wildcard `pattern` ("*", "?", "[…]").
[[nodiscard]] bool glob_matches(const char* pattern, const char* text);

} // namespace runtime::platform
