#pragma once

#include <cstdint>
#include <span>

namespace runtime {

// Fills `bytes` from the system's entropy source; aborts the process when that source fails,
// since every caller needs values that a page cannot guess.
void fill_from_entropy(std::span<std::uint8_t> bytes);

} // namespace runtime
