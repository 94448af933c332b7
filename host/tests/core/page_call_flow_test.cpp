// The core's path from a page message through admission and dispatch to the reply, with the
// fake backend in place of GTK: what a second backend may count on without writing any of it.
#include "notes_fixture.hpp"
#include "runtime/backend/call_message.hpp"
#include "runtime/backend/page_call.hpp"
#include "runtime/builder.hpp"
#include "runtime/call_args.hpp"
#include "runtime/script_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace runtime {
namespace {

using nlohmann::json;

// Adds the backend's half of the exchange to the fixture, so a test can send text as a page and
// read the answer from scripts_. Window and webview are "main" throughout, matching the grants in
// notes_context().
class PageCallFlow : public NotesAppTest {
  protected:
    // What the backend does with one message: the page call, or the reason it was dropped.
    std::optional<Error> post(const std::string& message,
                              std::string url = "apphost://localhost/index.html") {
        // The key is not passed here, so page_call() can only judge the message's form. An empty
        // result from post() therefore means the call was dispatched, not that it was admitted or
        // answered.
        auto call = page_call(message, {std::move(url), "main", "main", scripts_.runner()});
        if (!call) {
            return call.error();
        }
        app_->dispatcher->dispatch(std::move(call).value());
        return std::nullopt;
    }
};

TEST_F(PageCallFlow, TheBackendReceivesAFinishedDescription) {
    EXPECT_EQ(app_->invoke_key.size(), 20u);
    // The development address set in notes_context() must not appear here; the "development
    // server" case below depends on that.
    EXPECT_EQ(app_->page_origins, std::vector<std::string>{"apphost://localhost"});
    EXPECT_EQ(app_->program.log_prefix, "notes: ");
    EXPECT_FALSE(app_->menu.menus.empty());
    EXPECT_EQ(app_->about.name, "Notes");
    // Only the window created at start, with its page scripts and the service's own, wrapped.
    ASSERT_EQ(app_->windows.size(), 1u);
    const WindowDescription& window = app_->windows.front();
    EXPECT_EQ(window.settings->label, "main");
    EXPECT_EQ(window.start_address, "apphost://localhost");
    ASSERT_FALSE(window.page_scripts.empty());
    // The call transport carries the run's key, written as a script's JSON text.
    EXPECT_NE(window.page_scripts[2].find(script_json(app_->invoke_key)), std::string::npos);
    // std::count compares whole entries, so the service's script has to be an entry of its own and
    // appear exactly once.
    EXPECT_EQ(std::count(window.page_scripts.begin(), window.page_scripts.end(),
                         "(function () { window.notesReady = true; })();"),
              1);
}

// message() asks for success on callback 7 and failure on 8, so the number in each expected script
// shows which way the call went.
TEST_F(PageCallFlow, AnswersEachCallOnTheRightCallback) {
    struct Case {
        std::string name;
        std::string message;
        std::string url;
        std::string script;
    };
    const std::string local = "apphost://localhost/index.html";
    // The refusals come from different stages. "erase" has no grant and stops at the access check,
    // while "open" is granted, reaches NotesService::handle() and is not found because that
    // returns false. The grants cover local origins only, so the same "echo" that succeeds from
    // the application's page is refused from the other two addresses.
    const std::vector<Case> cases = {
        {"admitted", message("plugin:notes|echo", {{"text", "hi"}}), local,
         R"(window.__HOST_INTERNALS__.runCallback(7, "hi");)"},
        {"missing argument", message("plugin:notes|echo", json::object()), local,
         "window.__HOST_INTERNALS__.runCallback(8, \"invalid args `text` for command `echo`: "
         "command echo missing required key text\");"},
        {"not granted", message("plugin:notes|erase", json::object()), local,
         R"(window.__HOST_INTERNALS__.runCallback(8, "Command plugin:notes|erase not allowed by ACL");)"},
        {"granted but unknown", message("plugin:notes|open", json::object()), local,
         R"(window.__HOST_INTERNALS__.runCallback(8, "Command open not found");)"},
        {"remote page", message("plugin:notes|echo", {{"text", "hi"}}), "https://example.com/",
         R"(window.__HOST_INTERNALS__.runCallback(8, "Command plugin:notes|echo not allowed by ACL");)"},
        // Only the development-server build takes that server's pages for its own.
        {"development server", message("plugin:notes|echo", {{"text", "hi"}}),
         "http://localhost:5173/",
         R"(window.__HOST_INTERNALS__.runCallback(8, "Command plugin:notes|echo not allowed by ACL");)"},
        {"own command", message("greet", json::object()), local,
         R"(window.__HOST_INTERNALS__.runCallback(8, "Command greet not found");)"},
        {"text that ends a script", message("plugin:notes|echo", {{"text", "</script>"}}), local,
         R"(window.__HOST_INTERNALS__.runCallback(7, "\u003c/script>");)"},
    };
    // scripts_ keeps growing across the cases, so case i expects i + 1 entries: the first case
    // waits for one, the second for two.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(post(cases[i].message, cases[i].url)) << cases[i].name;
        const auto scripts = scripts_.wait_for(i + 1);
        // wait_for() also returns after ten seconds with too few scripts. Without this check,
        // back() could be the previous case's answer, or be called on an empty list.
        ASSERT_EQ(scripts.size(), i + 1) << cases[i].name;
        EXPECT_EQ(scripts.back(), cases[i].script) << cases[i].name;
    }
}

// NotesService moves the reply into a worker's task, so the script may arrive after post() has
// returned; wait_for() blocks until the runner signals it.
TEST_F(PageCallFlow, AnswersFromAWorkerThread) {
    EXPECT_FALSE(post(message("plugin:notes|later", {{"text", "after"}})));
    EXPECT_EQ(scripts_.wait_for(1),
              std::vector<std::string>{R"(window.__HOST_INTERNALS__.runCallback(7, "after");)"});
}

TEST_F(PageCallFlow, NeverAnswersACallWithAWrongKey) {
    // One key of another length, one of the right length with other characters, and the real key
    // with one character added, so that matching only the length or the beginning is not enough.
    for (const std::string& key :
         std::vector<std::string>{"wrong", std::string(20, 'x'), app_->invoke_key + "x"}) {
        // No error comes back, because the message is well formed; the key is judged in dispatch,
        // which drops the call silently.
        EXPECT_FALSE(post(message("plugin:notes|echo", {{"text", "hi"}}, key))) << key;
    }
    // A message without a key is dropped as well.
    EXPECT_FALSE(post(R"({"cmd":"plugin:notes|echo","callback":1,"error":2})"));
    // A valid call goes last as a marker. wait_for() returns the whole list, so an answer to an
    // earlier call would show up beside "last" and break the comparison.
    EXPECT_FALSE(post(message("plugin:notes|echo", {{"text", "last"}})));
    EXPECT_EQ(scripts_.wait_for(1),
              std::vector<std::string>{R"(window.__HOST_INTERNALS__.runCallback(7, "last");)"});
}

TEST_F(PageCallFlow, DropsWhatIsNotACallMessage) {
    struct Case {
        std::string message;
        ErrorCode code;
    };
    // The last entry is also unfinished JSON, yet it must be reported as too deep: one bracket
    // over the limit decides before the absent closing brackets do.
    const std::vector<Case> cases = {
        {"not json", ErrorCode::InvalidMessage},
        {"[1, 2]", ErrorCode::InvalidMessage},
        {R"({"callback":1,"error":2})", ErrorCode::InvalidMessage},
        {R"({"cmd":"plugin:notes|echo","callback":-1,"error":2})", ErrorCode::InvalidMessage},
        {std::string(max_call_message_depth + 1, '['), ErrorCode::TooDeep},
    };
    for (const Case& c : cases) {
        const auto dropped = post(c.message);
        ASSERT_TRUE(dropped) << c.message.substr(0, 40);
        EXPECT_EQ(dropped->code, c.code) << c.message.substr(0, 40);
    }
    // Waiting for zero scripts returns at once. post() returned before dispatching in each case,
    // so there is no late answer to wait for.
    EXPECT_TRUE(scripts_.wait_for(0).empty());
}

TEST_F(PageCallFlow, SendsAFollowedLinkToTheLinkOpener) {
    const LinkOpening& opening = *app_->program.link_opening;
    EXPECT_FALSE(followed_link_message(opening, "ftp://example.com/", app_->invoke_key));
    EXPECT_FALSE(followed_link_message(opening, "http://example.com/", app_->invoke_key));
    const auto link =
        followed_link_message(opening, "https://example.com/?a=\"b\"", app_->invoke_key);
    ASSERT_TRUE(link);
    EXPECT_FALSE(post(*link));
    // The link message carries callback 0, not the 7 that message() uses, and the quotes in the
    // address must survive as escaped JSON.
    EXPECT_EQ(scripts_.wait_for(1),
              std::vector<std::string>{
                  R"(window.__HOST_INTERNALS__.runCallback(0, "https://example.com/?a=\"b\"");)"});

    // Without a script runner the call is still handled, and its answer goes nowhere.
    ASSERT_EQ(*handled_, 1);
    // The empty braces stand for the script runner. The count going from 1 to 2 proves the call
    // reached the service, while the script list stays at one.
    auto call = page_call(*link, {"apphost://localhost/", "main", "main", {}});
    ASSERT_TRUE(call);
    app_->dispatcher->dispatch(std::move(call).value());
    EXPECT_EQ(*handled_, 2);
    EXPECT_EQ(scripts_.wait_for(1).size(), 1u);
}

// Does not use the fixture, whose SetUp() requires a successful start.
TEST(AppBuilderRun, ReportsWhatStopsTheStartBeforeTheBackendRuns) {
    AppBuilder failing;
    failing.add_service(std::make_unique<NotesService>(true));
    const auto refused = std::move(failing).run(notes_context());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::Unavailable);
    // The service's own error must reach the caller with its code and wording unchanged.
    EXPECT_EQ(refused.error().message, "notes cannot start");

    AppContext windowless = notes_context();
    windowless.config.windows.clear();
    const auto empty = AppBuilder().run(std::move(windowless));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, ErrorCode::InvalidConfiguration);

    // Neither failed start may have handed an application to the backend.
    EXPECT_EQ(fake_backend::take_application(), nullptr);
}

} // namespace
} // namespace runtime
