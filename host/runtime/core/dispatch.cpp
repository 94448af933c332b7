/*
 * Decides whether a call from a page may run, and passes it to the service that has its command. A
 * call goes through the invocation key, the permission check, the splitting of its command name
 * and the search for the service, in that order, and the first step that fails ends it. A wrong
 * key leads to a report and no reply; the later refusals are answered through the call's own reply
 * function.
 */
#include "runtime/dispatch.hpp"

#include "runtime/command_name.hpp"
#include "runtime/page_address.hpp"
#include "runtime/report.hpp"

#include <algorithm>

namespace runtime {

namespace {

// A call with an empty reply is skipped here, so the refusals in `dispatch` need not ask whether
// an answer is wanted.
void answer(HostCall& call, CallAnswer reply) {
    if (call.reply) {
        call.reply(std::move(reply));
    }
}

} // namespace

CallOrigin call_origin(std::string_view url, std::string_view page_origin) {
    return call_origin(url, std::vector<std::string>{std::string(page_origin)});
}

CallOrigin call_origin(std::string_view url, const std::vector<std::string>& page_origins) {
    return is_page_address(url, page_origins) ? CallOrigin::local()
                                              : CallOrigin::remote(std::string(url));
}

// Collects the differences of all bytes instead of stopping at the first, so that the time taken
// does not tell how many leading bytes were right. Only a different length returns early.
bool keys_match(std::string_view expected, std::string_view given) {
    if (expected.size() != given.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
    }
    return difference == 0;
}

CallDispatcher::CallDispatcher(const PermissionAuthority& authority, std::string page_origin,
                               std::string invoke_key, std::vector<Service*> services)
    : CallDispatcher(authority, std::vector<std::string>{std::move(page_origin)},
                     std::move(invoke_key), std::move(services)) {}

CallDispatcher::CallDispatcher(const PermissionAuthority& authority,
                               std::vector<std::string> page_origins, std::string invoke_key,
                               std::vector<Service*> services)
    : authority_(authority), page_origins_(std::move(page_origins)),
      invoke_key_(std::move(invoke_key)), services_(std::move(services)) {}

void CallDispatcher::dispatch(HostCall call) const {
    const CallOrigin origin = call_origin(call.url, page_origins_);

    // An empty run key would admit every call that carries none, so it admits nothing.
    if (invoke_key_.empty() || !keys_match(invoke_key_, call.invoke_key)) {
        report("dropped a page call with a wrong invocation key");
        return;
    }

    // Worked out before the name is split, because both kinds of command need it below.
    const bool allowed =
        authority_.check_access(call.command, call.window_label, call.webview_label, origin)
            .has_value();

    const std::optional<ServiceCommand> target = split_service_command(call.command);
    if (!target) {
        if (authority_.grants().app_commands && !allowed) {
            answer(call, CallAnswer::failure("Command " + call.command + " not allowed by ACL"));
            return;
        }
        // The application registers no commands of its own.
        answer(call, CallAnswer::failure("Command " + call.command + " not found"));
        return;
    }

    if (!allowed) {
        answer(call, CallAnswer::failure("Command " + call.command + " not allowed by ACL"));
        return;
    }

    const std::string command(target->command);
    const auto service = std::find_if(services_.begin(), services_.end(), [&](Service* candidate) {
        return candidate != nullptr && candidate->name() == target->service;
    });
    // A service that returns false is answered for here, so one that has already replied must
    // return true. The message names the command without its service.
    if (service == services_.end() || !(*service)->handle(command, call)) {
        answer(call, CallAnswer::failure("Command " + command + " not found"));
    }
}

} // namespace runtime
