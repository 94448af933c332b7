// Lets the script tests drive the real host side of the bridge:
//   bridge_script_tool scripts KEY WINDOW WEBVIEW [SERVICE_SCRIPT...]  → JSON array of scripts
//   bridge_script_tool parse MESSAGE_TEXT                              → the call as JSON
//   bridge_script_tool reply MESSAGE_TEXT ok|error ANSWER_JSON         → the reply script

#include "runtime/backend/call_message.hpp"
#include "runtime/backend/page_scripts.hpp"

#include <iostream>
#include <string_view>

namespace {

// Reads argv[2] to argv[4] without looking at argc, so main calls it only with at least five
// arguments. Whatever follows them becomes the service scripts, in the order given.
int print_scripts(int argc, char** argv) {
    runtime::BridgeOptions options;
    options.invoke_key = argv[2];
    options.window_label = argv[3];
    options.webview_label = argv[4];
    for (int i = 5; i < argc; ++i) {
        options.service_scripts.emplace_back(argv[i]);
    }
    std::cout << nlohmann::json(runtime::page_scripts(options)).dump() << '\n';
    return 0;
}

// A text that does not parse gives status 1 and its reason on the error stream, which keeps
// standard output free for the JSON.
int print_call(std::string_view text) {
    auto message = runtime::parse_call_message(text);
    if (!message) {
        std::cerr << message.error().message << '\n';
        return 1;
    }
    std::cout << nlohmann::json{{"command", message->command},
                                {"callback", message->callback},
                                {"error", message->error},
                                {"payload", std::get<nlohmann::json>(message->payload)},
                                {"invoke_key", message->invoke_key}}
                     .dump()
              << '\n';
    return 0;
}

// Parses the message anew, because the reply script is made from the call it answers.
int print_reply(std::string_view text, std::string_view outcome, std::string_view answer_text) {
    auto message = runtime::parse_call_message(text);
    if (!message) {
        std::cerr << message.error().message << '\n';
        return 1;
    }
    // An outcome other than "ok" counts as an error. The answer must be valid JSON, since parse()
    // throws otherwise.
    runtime::CallAnswer answer{outcome == "ok", nlohmann::json::parse(answer_text)};
    std::cout << runtime::reply_script(*message, answer) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    // Service scripts are optional and unlimited, hence a lower bound here where the other modes
    // need an exact count.
    if (mode == "scripts" && argc >= 5) {
        return print_scripts(argc, argv);
    }
    if (mode == "parse" && argc == 3) {
        return print_call(argv[2]);
    }
    if (mode == "reply" && argc == 5) {
        return print_reply(argv[2], argv[3], argv[4]);
    }
    std::cerr << "usage: bridge_script_tool scripts KEY WINDOW WEBVIEW [SCRIPT...] | parse TEXT | "
                 "reply TEXT ok|error ANSWER_JSON\n";
    // Status 2 sets wrong usage apart from a message that fails to parse, which gives 1.
    return 2;
}
