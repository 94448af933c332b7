#pragma once

#include "runtime/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// A parsed web address, kept whole and in parts.
struct Url {
    std::string text;
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;
};

// Parses an absolute address of the form scheme://host[:port][/path]; enough for the addresses
// the configuration holds.
[[nodiscard]] Result<Url> parse_url(std::string_view text);

} // namespace runtime
