/*
 * Works out the address at which a window's page starts, and tells whether an address belongs to
 * the page by comparing origins.
 */
#include "runtime/page_address.hpp"

namespace runtime {

// An empty url and "index.html" both mean the bare base address; "about.html" gets a "/" put
// before it.
std::string start_address(const WindowSettings& window) {
    if (window.url.empty() || window.url == "index.html") {
        return std::string(page_base_address);
    }
    std::string address(page_base_address);
    if (window.url.front() != '/') {
        address += '/';
    }
    return address + window.url;
}

std::string origin_of(std::string_view address) {
    auto url = parse_url(address);
    if (!url || url->host.empty() || url->scheme == "data") {
        return "null";
    }
    std::string origin = url->scheme;
    origin.append("://").append(url->host);
    if (url->port) {
        origin.append(":").append(std::to_string(*url->port));
    }
    return origin;
}

bool is_page_address(std::string_view address, const std::vector<std::string>& page_origins) {
    const std::string origin = origin_of(address);
    // "null" stands for many unrelated addresses, so it matches nothing, not even a "null" in the
    // list.
    if (origin == "null") {
        return false;
    }
    for (const std::string& page_origin : page_origins) {
        if (origin_of(page_origin) == origin) {
            return true;
        }
    }
    return false;
}

} // namespace runtime
