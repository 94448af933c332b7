#pragma once

#include "runtime/config.hpp"
#include "runtime/dispatch.hpp"
#include "runtime/program.hpp"

#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

struct WebViewOptions {
    const WindowSettings& window;
    const ProgramSettings& program;
    // Pages of these origins are the application's own; navigation stays on them.
    std::vector<std::string> page_origins;
    // The page scripts after the message channel, in the order they run.
    std::vector<std::string> page_scripts;
    const CallDispatcher& dispatcher;
    std::string invoke_key;
    bool controlled_by_automation = false;
};

// A web view that shows only the application's page: the page scripts at document start in
// the main frame, page messages handed to the core as text and its calls to the dispatcher,
// navigation kept on the page's origins, permission requests denied, no developer tools.
[[nodiscard]] WebKitWebView* create_web_view(WebKitWebContext* context,
                                             const WebViewOptions& options);

// Routes back to a page's promise that are still held anywhere: by a call not yet answered, or
// by an answered one that something failed to let go of.
[[nodiscard]] long live_reply_routes();

} // namespace runtime::gtk
