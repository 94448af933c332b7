#pragma once

#include "runtime/config.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The scheme the page is served from, and the address it is served under.
inline constexpr std::string_view page_scheme = "apphost";
inline constexpr std::string_view page_base_address = "apphost://localhost";

// Where the window's web view starts: the base address itself for the entry document, or the
// app path joined to it.
[[nodiscard]] std::string start_address(const WindowSettings& window);

// scheme "://" host [":" port] of an address; "null" without a host or for data: addresses.
[[nodiscard]] std::string origin_of(std::string_view address);

// Whether `address` has the origin of one of `page_origins`, the pages that count as the
// application's own. An address without an origin ("null") is never one of them.
[[nodiscard]] bool is_page_address(std::string_view address,
                                   const std::vector<std::string>& page_origins);

} // namespace runtime
