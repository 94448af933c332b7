#pragma once

#include "runtime/calls.hpp"
#include "runtime/result.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// The deepest nesting of arrays and objects a call message may have, the message itself
// counting as the first level. Calls need three or four.
inline constexpr std::size_t max_call_message_depth = 128;

// Reads the text the bridge posted; an error when it is not a call message or is nested
// deeper than max_call_message_depth.
[[nodiscard]] Result<CallMessage> parse_call_message(std::string_view text);

// A script that settles the page's promise for `message` with `answer`.
[[nodiscard]] std::string reply_script(const CallMessage& message, const CallAnswer& answer);

// The per-run invocation key: 16 bytes from the system's entropy source, Z85-encoded (20
// characters). Aborts the process when the entropy source fails: a guessable key is worse.
[[nodiscard]] std::string draw_invocation_key();

// ZeroMQ Base-85. Only whole 4-byte groups have a Z85 form: any other length gives the empty
// text (the key is always 16 bytes).
[[nodiscard]] std::string z85_encode(std::span<const std::uint8_t> bytes);

// JSON text that is safe to splice into a script: plain ASCII, with "<" and the line and
// paragraph separators escaped, so no value can end a script element or a string early.
[[nodiscard]] std::string script_json(const nlohmann::json& value);

} // namespace runtime
