// Any text a page may post on the call channel, read by parse_call_message and admitted by the
// CallDispatcher with the shipped grant table, from several callers: the main window at a few
// addresses of the page origin, another window, and pages of other origins. Recording services
// stand where the real ones would. What must hold for every message and caller:
// - nothing crashes, and a message is either read or refused with a reason;
// - a call reaches a service only with the run's key, from a local page of the window "main",
//   for a command of the grant table, and then exactly the service and bare command it names,
//   with the arguments as sent; every such call does reach it;
// - a call with the wrong key gets no answer; every other call gets exactly one, and a refusal
//   carries its fixed text;
// - nothing of a call stays behind once it is answered;
// - the script that carries an answer back is plain ASCII without "<" and reads back as the
//   answer, whatever the answer holds.

#include "fuzz_support.hpp"
#include "lib/permission_catalogue.hpp"
#include "runtime/backend/call_message.hpp"
#include "runtime/dispatch.hpp"
#include "runtime/service.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;
using nlohmann::json;

constexpr std::string_view page_origin = "apphost://localhost";
// The key of this run. The seeds carry it, so most mutations start from admitted calls.
constexpr std::string_view run_key = "Fz0.9:xR$w#kq+T@m2Ld";

// What one service saw of a call it was handed.
struct Handover {
    std::string service;
    std::string command;
    std::string full_command;
    bool args_as_sent = false;
};

// Stands in for a registered service: records every hand-over and answers the commands it
// knows with their bare name.
class RecordingService final : public runtime::Service {
  public:
    RecordingService(std::string name, std::set<std::string, std::less<>> known)
        : name_(std::move(name)), known_(std::move(known)) {}

    [[nodiscard]] std::string_view name() const override { return name_; }
    runtime::Result<void> setup(const runtime::ServiceContext&) override { return {}; }
    bool handle(std::string_view command, runtime::HostCall& call) override {
        handovers->push_back({name_, std::string(command), call.command,
                              expected_args != nullptr && call.args == *expected_args});
        if (!knows(command)) {
            return false;
        }
        call.reply(runtime::CallAnswer::success(std::string(command)));
        return true;
    }

    [[nodiscard]] bool knows(std::string_view command) const { return known_.contains(command); }

    std::vector<Handover>* handovers = nullptr;
    const runtime::CallArguments* expected_args = nullptr;

  private:
    std::string name_;
    std::set<std::string, std::less<>> known_;
};

struct Caller {
    std::string url;
    std::string window;
    std::string webview;
    bool main_window_of_page = false; // what the shipped grants admit
};

// The part of a path a page may set with the history API, as the web view reports it.
std::string percent_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

std::vector<Caller> callers_for(const runtime::CallMessage& message) {
    return {
        {"apphost://localhost/", "main", "main", true},
        {"apphost://localhost", "main", "other", true},
        {"apphost://localhost/index.html?x=1#top", "main", "main", true},
        {"apphost://localhost/" + percent_encoded(message.command), "main", "main", true},
        {"apphost://localhost/", "settings", "main", false},
        {"apphost://localhost/", "", "main", false},
        {"https://example.com/", "main", "main", false},
        {"apphost://localhost.example.com/", "main", "main", false},
        {"apphost://evil/", "main", "main", false},
        {"", "main", "main", false},
    };
}

struct Fixture {
    std::unique_ptr<runtime::PermissionAuthority> authority;
    std::set<std::string, std::less<>> granted;
    std::vector<std::unique_ptr<RecordingService>> services;
    std::unique_ptr<runtime::CallDispatcher> dispatcher;
};

Fixture& fixture() {
    static Fixture built = [] {
        Fixture result;
        auto authority = app_lib::build_permission_authority();
        require(authority.ok(), "the shipped permissions do not resolve");
        result.authority = std::move(authority).value();
        require(result.authority->grants().denied.empty(), "the shipped grants deny something");
        require(!result.authority->grants().app_commands, "the shipped grants check app commands");
        for (const auto& [command, entries] : result.authority->grants().allowed) {
            result.granted.insert(command);
        }
        // Granted services and two that are not: "log" has a manifest, "evil" has nothing.
        result.services.push_back(std::make_unique<RecordingService>(
            "shell", std::set<std::string, std::less<>>{"open", "execute"}));
        result.services.push_back(std::make_unique<RecordingService>(
            "window", std::set<std::string, std::less<>>{"title", "close"}));
        result.services.push_back(
            std::make_unique<RecordingService>("path", std::set<std::string, std::less<>>{"join"}));
        result.services.push_back(
            std::make_unique<RecordingService>("log", std::set<std::string, std::less<>>{"log"}));
        result.services.push_back(
            std::make_unique<RecordingService>("evil", std::set<std::string, std::less<>>{"run"}));
        std::vector<runtime::Service*> registered;
        for (const auto& service : result.services) {
            registered.push_back(service.get());
        }
        result.dispatcher = std::make_unique<runtime::CallDispatcher>(
            *result.authority, std::string(page_origin), std::string(run_key), registered);
        return result;
    }();
    return built;
}

// "plugin:shell|open" → shell, open: the name up to the first "|", the command up to the next.
std::pair<std::string, std::string> split(std::string_view command) {
    command.remove_prefix(std::string_view("plugin:").size());
    const auto bar = command.find('|');
    if (bar == std::string_view::npos) {
        return {std::string(command), ""};
    }
    const std::string_view rest = command.substr(bar + 1);
    return {std::string(command.substr(0, bar)), std::string(rest.substr(0, rest.find('|')))};
}

// The answer a call must get: the success value or the refusal text.
struct Expected {
    bool reaches_service = false;
    std::string service;
    std::string bare;
    bool ok = false;
    std::string text;
};

Expected expected_for(const Fixture& f, const runtime::CallMessage& message, const Caller& caller) {
    const std::string& command = message.command;
    if (!command.starts_with("plugin:")) {
        return {false, "", "", false, "Command " + command + " not found"};
    }
    if (!caller.main_window_of_page || !f.granted.contains(command)) {
        return {false, "", "", false, "Command " + command + " not allowed by ACL"};
    }
    const auto [service, bare] = split(command);
    const std::string_view name = service;
    const auto registered = std::find_if(f.services.begin(), f.services.end(),
                                         [name](const auto& s) { return s->name() == name; });
    if (registered == f.services.end()) {
        return {false, "", "", false, "Command " + bare + " not found"};
    }
    const bool known = (*registered)->knows(bare);
    return {true, service, bare, known, known ? bare : "Command " + bare + " not found"};
}

// The script must be exactly the callback call around JSON that reads back as the answer.
void check_reply_script(const runtime::CallMessage& message, const runtime::CallAnswer& answer) {
    const std::string script = runtime::reply_script(message, answer);
    const std::string id = std::to_string(answer.ok ? message.callback : message.error);
    const std::string head = "window.__HOST_INTERNALS__.runCallback(" + id + ", ";
    require(script.starts_with(head) && script.ends_with(");"),
            "the reply script has another shape");
    for (const char c : script) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte < 0x7F, "the reply script is not plain printable ASCII");
    }
    const std::string_view value(script.data() + head.size(), script.size() - head.size() - 2);
    require(value.find('<') == std::string_view::npos, "the reply script holds a '<'");
    const json read_back = json::parse(value, nullptr, false);
    require(!read_back.is_discarded(), "the reply script's value is not JSON");
    require(read_back == answer.value, "the reply script's value reads back as something else");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    auto parsed = runtime::parse_call_message(text);
    if (!parsed) {
        require(!parsed.error().message.empty(), "a refused message has no reason");
        return 0;
    }
    const runtime::CallMessage& message = *parsed;

    // Whatever the page sent may come back inside an answer: as a value or quoted in a text.
    if (const auto* payload = std::get_if<json>(&message.payload)) {
        check_reply_script(message, runtime::CallAnswer::success(*payload));
    }
    check_reply_script(message, runtime::CallAnswer::failure("Command " + message.command +
                                                             " not allowed by ACL"));

    Fixture& f = fixture();
    const bool keyed = message.invoke_key == run_key;
    for (const Caller& caller : callers_for(message)) {
        std::vector<Handover> handovers;
        for (const auto& service : f.services) {
            service->handovers = &handovers;
            service->expected_args = &message.payload;
        }
        std::vector<runtime::CallAnswer> answers;
        const auto route = std::make_shared<int>(0);

        runtime::HostCall call;
        call.command = message.command;
        call.args = message.payload;
        call.url = caller.url;
        call.invoke_key = message.invoke_key;
        call.window_label = caller.window;
        call.webview_label = caller.webview;
        call.reply = [&answers, route](runtime::CallAnswer answer) {
            answers.push_back(std::move(answer));
        };
        f.dispatcher->dispatch(std::move(call));

        require(route.use_count() == 1, "a call was kept after it was answered");
        if (!keyed) {
            require(answers.empty(), "a call with the wrong key was answered");
            require(handovers.empty(), "a call with the wrong key reached a service");
            continue;
        }
        const Expected expected = expected_for(f, message, caller);
        require(answers.size() == 1, "a keyed call was not answered exactly once");
        require(answers[0].ok == expected.ok && answers[0].value == json(expected.text),
                "a call got another answer than its fixed one");
        if (!expected.reaches_service) {
            require(handovers.empty(), "a call that may not be handed over reached a service");
            continue;
        }
        require(handovers.size() == 1, "an admitted call did not reach its service once");
        require(handovers[0].service == expected.service && handovers[0].command == expected.bare &&
                    handovers[0].full_command == message.command,
                "an admitted call reached another service or command");
        require(handovers[0].args_as_sent, "a service got other arguments than the page sent");
        check_reply_script(message, answers[0]);
    }
    return 0;
}
