#pragma once

#include "runtime/semver.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

struct PackageFacts {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view crate_name;
};

// Raw RGBA pixels, referenced from read-only data.
struct IconImage {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

} // namespace runtime
