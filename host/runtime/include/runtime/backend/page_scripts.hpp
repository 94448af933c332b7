#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// What the page scripts need to know of the run and the window they are installed in.
struct BridgeOptions {
    std::string invoke_key;
    std::string window_label;
    std::string webview_label;
    // The registered services' scripts, in registration order, not yet wrapped.
    std::vector<std::string> service_scripts;
};

// The message channel's name, its one spelling: the script message handler that a backend
// registers in each view and that the page's calls come through, and the page-global that the
// first page script defines over it. That script reaches the handler where WebKit engines put a
// registered handler for the page, as window.webkit.messageHandlers[name], and posts each call
// to it as one text with postMessage (backend.hpp, start_view).
inline constexpr std::string_view message_channel_name = "ipc";

// The page scripts, in the order they must run: the message channel over the handler
// `message_channel_name`, marker and bridge, call transport, metadata, core script, then each
// service script wrapped.
[[nodiscard]] std::vector<std::string> page_scripts(const BridgeOptions& options);

} // namespace runtime
