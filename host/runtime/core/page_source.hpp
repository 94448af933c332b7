#pragma once

#include "runtime/config.hpp"

#include <string>
#include <vector>

namespace runtime {

// Where a window's page comes from in this build, and the origins whose pages count as the
// application's own: for navigation and for admitting calls.
struct PageSource {
    std::string start_address;
    std::vector<std::string> own_origins;
};

// Defined once per program: page_source.cpp serves the compiled-in page, and
// dev_server/page_source.cpp, which the development-server programs link in its place, the
// development server's.
[[nodiscard]] PageSource page_source(const AppConfig& config, const WindowSettings& window);

} // namespace runtime
