/*
 * Takes what the engine hands over from a page, messages and navigation requests, and decides what
 * becomes of it. A message is parsed into a call and given to the dispatcher. A link the user
 * follows out of the application can become such a message too, and then takes the same path
 * through the same checks.
 */
#include "runtime/backend/page_messages.hpp"

#include "runtime/page_address.hpp"
#include "runtime/report.hpp"

#include <atomic>
#include <memory>
#include <utility>

namespace runtime {

namespace {

std::atomic<long> reply_routes_alive = 0;

// Counts itself among the live routes for as long as some copy of its route exists.
struct RouteCount {
    RouteCount() { ++reply_routes_alive; }
    RouteCount(const RouteCount&) = delete;
    RouteCount& operator=(const RouteCount&) = delete;
    ~RouteCount() { --reply_routes_alive; }
};

// The runner may be copied, so its copies share one `RouteCount`, and the count drops when the
// last is gone. An empty runner stays empty, since `reply_through` tests for that.
ScriptRunner counted(ScriptRunner runner) {
    if (!runner) {
        return runner;
    }
    return [runner = std::move(runner), count = std::make_shared<RouteCount>()](
               std::string script) { runner(std::move(script)); };
}

} // namespace

void receive_page_message(const Application& app, std::string_view message, PageContext page) {
    page.run_script = counted(std::move(page.run_script));
    auto call = page_call(message, std::move(page));
    if (!call) {
        report("dropped a malformed page call: " + call.error().message);
        return;
    }
    app.dispatcher->dispatch(std::move(call).value());
}

void drop_page_message_not_text() {
    report("dropped a page message that is not text");
}

long live_reply_routes() {
    return reply_routes_alive;
}

// Allows only navigation to the page's own origins. Responses are left to the engine and
// everything else is refused.
NavigationVerdict decide_navigation(const Application& app, NavigationRequest request) {
    using Kind = NavigationRequest::Kind;
    if (request.kind == Kind::Response) {
        return NavigationVerdict::EngineDefault;
    }
    if (request.kind == Kind::Other) {
        return NavigationVerdict::Refuse;
    }
    if (request.kind == Kind::Navigation && is_page_address(request.address, app.page_origins)) {
        return NavigationVerdict::Allow;
    }
    // A request for a new window counts as a followed link even without a click, but still needs a
    // user gesture below.
    const bool user_followed_link = request.kind == Kind::NewWindow || request.link_clicked;
    const auto& opening = app.program.link_opening;
    if (opening && user_followed_link && request.user_gesture) {
        if (const auto message = followed_link_message(*opening, request.address, app.invoke_key)) {
            // Answered into nothing: the page did not ask, so no promise waits for it.
            request.page.run_script = {};
            receive_page_message(app, *message, std::move(request.page));
        }
    }
    // Also the verdict when the link was handed on: the window keeps its page.
    return NavigationVerdict::Refuse;
}

} // namespace runtime
