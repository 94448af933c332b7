#include "page_source.hpp"

#include "runtime/page_address.hpp"

namespace runtime {

// The page from the development server, with live reload. Its origin counts as the page's own
// only in this build; the page scheme stays the page's own too, so its addresses still work.
PageSource page_source(const AppConfig& config, const WindowSettings& window) {
    const std::string page_address = start_address(window);
    if (!config.build.dev_url) {
        return {page_address, {origin_of(page_address)}};
    }
    return {config.build.dev_url->text,
            {origin_of(page_address), origin_of(config.build.dev_url->text)}};
}

} // namespace runtime
