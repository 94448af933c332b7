#include "build_mode.hpp"

namespace runtime::gtk {

// Builds that are not made for end-to-end tests cannot be driven remotely.
void allow_automation(WebKitWebContext*, const PackageFacts&, std::function<WebKitWebView*()>) {}

void probe_host_state(WebKitWebView*, ThreadPool&) {}

bool views_controlled_by_automation() {
    return false;
}

// Closing the window is not the page's to ask for.
void answer_close_requests(WebKitWebView*) {}

} // namespace runtime::gtk
