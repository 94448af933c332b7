#pragma once

#include "runtime/call.hpp"
#include "runtime/program.hpp"
#include "runtime/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// Runs a script in the page that sent a call. Callable from any thread, and after the page is
// gone (it then does nothing).
using ScriptRunner = std::function<void(std::string script)>;

// What the backend knows of the page a message came from.
struct PageContext {
    std::string url; // the page's address as the web view reports it
    std::string window_label;
    std::string webview_label;
    // Where answers go; without one, the call is answered into nothing.
    ScriptRunner run_script;
};

// The call a page message asks for, with a reply route that settles the page's promise; or,
// as the error, why the message is dropped (it is not a call message, or nests too deeply).
[[nodiscard]] Result<HostCall> page_call(std::string_view message, PageContext page);

// The message a link the user followed out of the page stands for: the link opener's command
// with the address as its one argument, under the run's key. Nothing when the address does not
// begin with one of the opener's schemes: such a link goes nowhere.
[[nodiscard]] std::optional<std::string> followed_link_message(const LinkOpening& opening,
                                                               std::string_view address,
                                                               std::string_view invoke_key);

} // namespace runtime
