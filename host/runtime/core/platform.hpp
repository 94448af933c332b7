#pragma once

// What the core needs of the operating system, one small file per platform under platform/,
// picked by the build.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime::platform {

// The platform's name as permission rules spell it ("linux", "macOS", "windows").
[[nodiscard]] std::string_view name();

// Fills `bytes` from the system's entropy source; aborts the process when that source fails,
// since every caller needs values that a page cannot guess.
void fill_from_entropy(std::span<std::uint8_t> bytes);

// Whether the calling thread is the one that started the process.
[[nodiscard]] bool on_first_thread();

// The name the system holds for the calling thread (what `ps -L` shows): one a library gave it
// when it started the thread, else the name of the thread that started it.
[[nodiscard]] std::string system_thread_name();

// Gives the calling thread the system name `name`, cut to what the system keeps.
void set_system_thread_name(std::string_view name);

// Whether `text` matches the shell-style wildcard `pattern` ("*", "?", "[…]").
[[nodiscard]] bool glob_matches(const char* pattern, const char* text);

} // namespace runtime::platform
