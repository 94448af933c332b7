/*
 * Turns a page's message into a `HostCall` whose reply runs a script in that page, and writes a
 * message of the same kind for a link the user followed.
 */
#include "runtime/backend/page_call.hpp"

#include "runtime/backend/call_message.hpp"
#include "runtime/command_name.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace runtime {

namespace {

ReplyFn reply_through(ScriptRunner run_script, const CallMessage& message) {
    if (!run_script) {
        // Without a runner the reply is still callable; it just discards the answer.
        return [](CallAnswer) {};
    }
    // Copies only the two ids `reply_script` gets, so the reply does not keep the payload alive.
    CallMessage route;
    route.callback = message.callback;
    route.error = message.error;
    return [run_script = std::move(run_script), route](CallAnswer answer) {
        run_script(reply_script(route, answer));
    };
}

} // namespace

Result<HostCall> page_call(std::string_view message, PageContext page) {
    auto parsed = parse_call_message(message);
    if (!parsed) {
        return parsed.error();
    }
    HostCall call;
    call.command = std::move(parsed->command);
    call.args = std::move(parsed->payload);
    call.url = std::move(page.url);
    call.invoke_key = std::move(parsed->invoke_key);
    call.window_label = std::move(page.window_label);
    call.webview_label = std::move(page.webview_label);
    // The command, payload and key have been moved out of `parsed` by now; `reply_through` reads
    // only the two ids, which are still there.
    call.reply = reply_through(std::move(page.run_script), *parsed);
    return call;
}

std::optional<std::string> followed_link_message(const LinkOpening& opening,
                                                 std::string_view address,
                                                 std::string_view invoke_key) {
    const bool opens =
        std::any_of(opening.schemes.begin(), opening.schemes.end(),
                    [&](const std::string& scheme) { return address.starts_with(scheme); });
    if (!opens) {
        return std::nullopt;
    }
    const nlohmann::json message = {
        {"cmd", service_command_name(opening.service, opening.command)},
        {"callback", 0},
        {"error", 0},
        {"payload", {{opening.address_argument, address}}},
        {"__invokeKey", invoke_key},
    };
    // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would
    // throw.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace runtime
