#pragma once

#include "runtime/call.hpp"
#include "runtime/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// One call as the bridge posts it on the message channel (message_channel_name).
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

} // namespace runtime
