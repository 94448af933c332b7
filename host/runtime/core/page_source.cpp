#include "page_source.hpp"

#include "runtime/page_address.hpp"

namespace runtime {

// The compiled-in page on the page scheme, and no other origin.
PageSource page_source(const AppConfig&, const WindowSettings& window) {
    std::string address = start_address(window);
    std::string origin = origin_of(address);
    return {std::move(address), {std::move(origin)}};
}

} // namespace runtime
