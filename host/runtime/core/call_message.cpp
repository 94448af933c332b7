#include "runtime/backend/call_message.hpp"

#include "runtime/script_json.hpp"

#include <cstddef>
#include <limits>
#include <string>

namespace runtime {

namespace {

// A callback id as the page drew it: a whole number that fits in 32 unsigned bits.
bool read_callback_id(const nlohmann::json& message, const char* key, std::uint32_t& id) {
    const auto found = message.find(key);
    if (found == message.end() || !found->is_number_integer()) {
        return false;
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        id = static_cast<std::uint32_t>(value);
        return true;
    }
    const auto value = found->get<std::int64_t>();
    if (value < 0 || value > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
        return false;
    }
    id = static_cast<std::uint32_t>(value);
    return true;
}

// Whether the text opens more than `limit` arrays or objects at once. Brackets inside strings
// are text; anything that is not JSON fails the parse that follows, so it is not checked here.
// The JSON reader is not recursive, but it builds every level: a few megabytes of "[" would
// cost the UI thread seconds and hundreds of megabytes before any check could refuse them.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace

Result<CallMessage> parse_call_message(std::string_view text) {
    if (nested_deeper_than(text, max_call_message_depth)) {
        return Error{"page call message is nested more than " +
                         std::to_string(max_call_message_depth) + " levels deep",
                     ErrorCode::TooDeep};
    }
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded()) {
        return Error{"page call message is not JSON", ErrorCode::InvalidMessage};
    }
    if (!message.is_object()) {
        return Error{"page call message is not a JSON object", ErrorCode::InvalidMessage};
    }

    CallMessage call;
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) {
        return Error{"page call message has no command name", ErrorCode::InvalidMessage};
    }
    call.command = command->get<std::string>();
    if (!read_callback_id(message, "callback", call.callback) ||
        !read_callback_id(message, "error", call.error)) {
        return Error{"page call message for " + call.command + " has no valid callback ids",
                     ErrorCode::InvalidMessage};
    }

    if (auto payload = message.find("payload"); payload != message.end()) {
        call.payload = std::move(*payload);
    } else {
        call.payload = nlohmann::json::object();
    }
    // A missing or malformed key stays empty, and the dispatcher drops the call for it.
    if (const auto key = message.find("__invokeKey"); key != message.end() && key->is_string()) {
        call.invoke_key = key->get<std::string>();
    }
    return call;
}

std::string reply_script(const CallMessage& message, const CallAnswer& answer) {
    const std::uint32_t id = answer.ok ? message.callback : message.error;
    return "window.__HOST_INTERNALS__.runCallback(" + std::to_string(id) + ", " +
           script_json(answer.value) + ");";
}

} // namespace runtime
