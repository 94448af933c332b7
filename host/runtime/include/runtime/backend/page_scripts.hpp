#pragma once

#include <string>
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

// The page scripts after the backend's own message channel (`ipc`), in the order they must run:
// marker and bridge, call transport, metadata, core script, then each service script wrapped.
[[nodiscard]] std::vector<std::string> page_scripts(const BridgeOptions& options);

} // namespace runtime
