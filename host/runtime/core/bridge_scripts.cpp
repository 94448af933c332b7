#include "bridge_script_texts.hpp"
#include "platform.hpp"
#include "runtime/backend/page_scripts.hpp"
#include "runtime/command_name.hpp"
#include "runtime/script_json.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

namespace runtime {

namespace {

// Page-global names for the event helpers. Drawn per page so that a page script cannot count
// on them, and cannot clash with them by accident.
struct EventHelperNames {
    std::string listeners;
    std::string dispatch;
};

std::string random_hex(std::size_t bytes_wanted) {
    std::array<std::uint8_t, 16> bytes{};
    const std::span<std::uint8_t> used(bytes.data(), std::min(bytes_wanted, bytes.size()));
    platform::fill_from_entropy(used);
    std::string hex;
    for (const std::uint8_t byte : used) {
        std::array<char, 3> pair{};
        std::snprintf(pair.data(), pair.size(), "%02x", byte);
        hex.append(pair.data(), 2);
    }
    return hex;
}

EventHelperNames draw_event_helper_names() {
    const std::string suffix = random_hex(8);
    return {"__HOST_LISTENERS_" + suffix + "__", "__HOST_DISPATCH_" + suffix + "__"};
}

std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

std::string wrapped(std::string_view script) {
    return join({"(function () { ", script, " })();"});
}

} // namespace

std::string script_json(const nlohmann::json& value) {
    const std::string dumped = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(dumped.size());
    for (const char c : dumped) {
        // Outside strings JSON has no "<"; inside one, \u003c reads back as the same character.
        if (c == '<') {
            safe += "\\u003c";
        } else {
            safe += c;
        }
    }
    return safe;
}

std::vector<std::string> page_scripts(const BridgeOptions& options) {
    const EventHelperNames names = draw_event_helper_names();
    const std::string listeners = script_json(names.listeners);

    const std::string channel = script_json(std::string(message_channel_name));

    std::vector<std::string> scripts;
    scripts.push_back(
        join({scripts::message_channel_start, channel, scripts::message_channel_middle, channel,
              scripts::message_channel_end}));
    scripts.emplace_back(scripts::marker_and_bridge);
    scripts.push_back(join({scripts::call_transport_start, channel, scripts::call_transport_middle,
                            script_json(options.invoke_key), scripts::call_transport_end}));
    scripts.push_back(
        join({scripts::metadata_start, script_json(options.window_label), scripts::metadata_middle,
              script_json(options.webview_label), scripts::metadata_end}));
    scripts.push_back(join({scripts::core_start, listeners, scripts::core_middle,
                            script_json(names.dispatch), scripts::core_end}));

    for (const std::string& script : options.service_scripts) {
        if (!script.empty()) {
            scripts.push_back(wrapped(script));
        }
    }
    scripts.push_back(wrapped(scripts::path_service));
    scripts.push_back(
        wrapped(join({scripts::event_service_start, listeners, scripts::event_service_end})));
    // The names of the window's and the web view's commands come from the one place that
    // forms them, so the scripts cannot drift from what the dispatcher looks up.
    scripts.push_back(wrapped(
        join({scripts::window_service_start, script_json(service_command_name("window", "")),
              scripts::window_service_end})));
    scripts.push_back(wrapped(
        join({scripts::webview_service_start, script_json(service_command_name("webview", "print")),
              scripts::webview_service_end})));
    return scripts;
}

} // namespace runtime
