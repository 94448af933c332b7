#pragma once

#include "webkit_api.h"

#include <chrono>
#include <string>

namespace runtime::webkit {

// Watches the web process of `view` for as long as the view lives: whenever it ends, hands the
// reason to the core (backend::web_process_ended) and loads `address` again; whenever the user's
// input has reached the view, asks the page a trivial question, and ends a process that leaves
// it unanswered for `unanswered_limit` (backend::WebProcessSilence), which then comes back the
// same way.
void watch_web_process(WebKitWebView* view, std::string address,
                       std::chrono::milliseconds unanswered_limit);

// The toolkit has given `view` input of the user's: a key, a button, a motion of the pointer,
// a scroll. Called by the toolkit's part for every such event, before the view handles it.
void user_input_delivered(WebKitWebView* view);

} // namespace runtime::webkit
