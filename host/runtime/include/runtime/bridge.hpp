#pragma once

#include "runtime/calls.hpp"
#include "runtime/result.hpp"

#include <array>
#include <cstdint>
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

// The page scripts after the backend's own message channel (`ipc`), in the order they must run:
// marker and bridge, call transport, metadata, core script, then each service script wrapped.
[[nodiscard]] std::vector<std::string> page_scripts(const BridgeOptions& options);

// One call as the bridge posts it on the `ipc` channel.
struct CallMessage {
    std::string command;
    CallArguments payload;
    std::uint32_t callback = 0; // the page's one-shot callback for success
    std::uint32_t error = 0;    // … and for failure
    std::string invoke_key;
};

// Reads the text the bridge posted; an error when it is not a call message.
[[nodiscard]] Result<CallMessage> parse_call_message(std::string_view text);

// A script that settles the page's promise for `message` with `answer`.
[[nodiscard]] std::string reply_script(const CallMessage& message, const CallAnswer& answer);

// The per-run invocation key: 16 bytes from the system's entropy source, Z85-encoded.
[[nodiscard]] std::string draw_invocation_key();
[[nodiscard]] std::string z85_encode(std::span<const std::uint8_t> bytes);

} // namespace runtime
