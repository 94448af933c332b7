#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace runtime {

// Where a call comes from: the application's own page origin, or anywhere else.
struct CallOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Local;
    std::string url; // the remote page's address; empty when local

    static CallOrigin local() { return {}; }
    static CallOrigin remote(std::string address) { return {Kind::Remote, std::move(address)}; }
};

// What a command answers: a JSON value on success, an error text otherwise.
struct CallAnswer {
    bool ok = true;
    nlohmann::json value; // the result, or the error text as a JSON string

    static CallAnswer success(nlohmann::json result = nullptr) { return {true, std::move(result)}; }
    static CallAnswer failure(std::string text) { return {false, nlohmann::json(std::move(text))}; }
};

// Sends the answer back to the calling page. Safe to call from any thread, at most once.
using ReplyFn = std::function<void(CallAnswer)>;

using CallArguments = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// A page call as the host receives it.
struct HostCall {
    std::string command;
    CallArguments args = nlohmann::json::object();
    std::string url; // address of the calling page
    std::string invoke_key;
    std::string window_label;
    std::string webview_label;
    ReplyFn reply;
};

} // namespace runtime
