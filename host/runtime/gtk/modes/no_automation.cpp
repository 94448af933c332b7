#include "runtime/backend/backend.hpp"

namespace runtime::backend::modes {

// Builds that are not made for end-to-end tests cannot be driven remotely.
bool views_controlled_by_automation() {
    return false;
}

void allow_automation(Native&, const Application&) {}

void probe_host_state(Native&, std::size_t) {}

// Closing the window is not a command the page is granted, so the page's close requests
// (window.close()) stay unanswered; only the automation build, which WebDriver needs to close
// windows, answers them.
void answer_close_requests(Native&, std::size_t) {}

} // namespace runtime::backend::modes
