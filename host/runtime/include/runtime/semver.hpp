/*
 * Holds a semantic version as three 64-bit numbers and two text tags; equality compares all five
 * fields, so versions differing only in `build` are unequal.
 */
#pragma once

#include "runtime/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;
    std::string build;

    [[nodiscard]] std::string to_string() const;
    friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Parses a semantic version "MAJOR.MINOR.PATCH[-PRE][+BUILD]".
[[nodiscard]] Result<SemVer> parse_semver(std::string_view text);

} // namespace runtime
