#pragma once

#include "runtime/config.hpp"
#include "runtime/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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

// Reading one argument of a call, with the error texts the page receives.
[[nodiscard]] Result<std::string> required_string_arg(const HostCall& call, std::string_view key,
                                                      std::string_view command);
[[nodiscard]] Result<std::optional<std::string>>
optional_string_arg(const HostCall& call, std::string_view key, std::string_view command);

// Runs tasks off the UI thread.
class WorkerPool {
  public:
    virtual ~WorkerPool() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

struct ServiceContext {
    const AppConfig& config;
    WorkerPool& workers;
};

// A named group of page-callable commands ("shell" answers "plugin:shell|…").
class Service {
  public:
    virtual ~Service() = default;
    [[nodiscard]] virtual std::string_view name() const = 0;
    // Called once while the application is built; an error stops the start.
    virtual Result<void> setup(const ServiceContext& context) = 0;
    // A script the page runs at document start (the caller wraps it in a function), or empty.
    [[nodiscard]] virtual std::string page_script() const { return {}; }
    // Takes the bare command name ("open"); false when the service has no such command.
    virtual bool handle(std::string_view command, HostCall& call) = 0;
};

} // namespace runtime
