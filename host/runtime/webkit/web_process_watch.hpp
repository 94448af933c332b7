#pragma once

#include "webkit_api.h"

#include <chrono>
#include <string>

namespace runtime::webkit {

// Loads `address` again in `view` whenever its web process ends and the core says to
// (backend::web_process_ended), for as long as the view lives; ends a web process that has not
// answered for `unanswered_limit`, which then comes back the same way.
void load_again_when_web_process_ends(WebKitWebView* view, std::string address,
                                      std::chrono::milliseconds unanswered_limit);

} // namespace runtime::webkit
