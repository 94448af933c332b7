/*
 * Follows a page call through the dispatcher: the invocation key is checked first, then the
 * permission to run the command from that origin and window, and then the call is handed to the
 * service named in it. A recording service notes what reaches it, and a reply callback collects
 * the answers, so the tests can tell a refusal from a command that was admitted but not found. The
 * permission table comes from the application's own catalogue. The last tests check the origin and
 * key comparisons on their own.
 */
#include "lib/permission_catalogue.hpp"
#include "runtime/dispatch.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

// Written without a trailing slash; the URLs in the calls may add a path, query or fragment.
constexpr std::string_view page_origin = "apphost://localhost";
constexpr std::string_view run_key = "Q7vY#a0@kL^3mZ!p&x*e";

// A service that answers the commands it knows with their bare name and records every hand-over.
class RecordingService : public Service {
  public:
    // The commands are bare names such as "open", without prefix or service, as that is the form
    // handle receives.
    RecordingService(std::string name, std::vector<std::string> commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    std::string_view name() const override { return name_; }
    Result<void> setup(const ServiceContext&) override { return {}; }
    bool handle(std::string_view command, HostCall& call) override {
        // Recorded before the lookup, so a command that the service then declines still shows up
        // as handed over.
        handed_over.emplace_back(command);
        if (std::find(commands_.begin(), commands_.end(), command) == commands_.end()) {
            // Returning false without replying leaves the answer to the dispatcher, which then
            // reports the command as not found.
            return false;
        }
        call.reply(CallAnswer::success(std::string(command)));
        return true;
    }

    std::vector<std::string> handed_over;

  private:
    std::string name_;
    std::vector<std::string> commands_;
};

struct Outcome {
    // A list and not a single answer, so that a missing reply and a double reply can both be seen.
    std::vector<CallAnswer> replies;
};

// GoogleTest builds a new fixture object for each test, so shell_ starts with an empty record.
// Within one test the record grows over several sends.
class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        auto built = app_lib::build_permission_authority();
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // authority_ without a check.
        ASSERT_TRUE(built) << built.error().message;
        authority_ = std::move(built).value();
    }

    // Sends one call through a dispatcher with a shell service that knows every shell command.
    Outcome send(std::string command, std::string url = "apphost://localhost/",
                 std::string key = std::string(run_key), std::string window = "main") {
        Outcome outcome;
        HostCall call;
        call.command = std::move(command);
        call.url = std::move(url);
        call.invoke_key = std::move(key);
        call.window_label = std::move(window);
        call.webview_label = "main";
        // Captures a local by reference, so a reply has to arrive before send returns. That holds
        // here because the service replies inside handle.
        call.reply = [&outcome](CallAnswer answer) {
            outcome.replies.push_back(std::move(answer));
        };
        // Takes the fixture's authority and a pointer to shell_, both of which outlive this local
        // dispatcher.
        const CallDispatcher dispatcher(*authority_, std::string(page_origin), std::string(run_key),
                                        {&shell_});
        dispatcher.dispatch(std::move(call));
        return outcome;
    }

    std::unique_ptr<PermissionAuthority> authority_;
    // Knows the refused commands as well, so when "execute" fails, the cause is the missing
    // permission and not the service.
    RecordingService shell_{"shell", {"open", "execute", "spawn", "kill", "stdin_write"}};
};

struct DispatchCase {
    std::string_view command;
    std::string_view url;
    bool ok;
    std::string_view answer; // the value on success, the error text otherwise
    // Bare command names expected to reach the shell service; empty when the call must stop before
    // it.
    std::vector<std::string> handed_to_shell;
};

TEST_F(Dispatch, AdmitsRefusesAndHandsOverAsTheTableSays) {
    const std::string_view local = "apphost://localhost/";
    // Admission goes by the full name: "plugin:shell|open|x" is refused although its first two
    // parts name an allowed command. "plugin:window|title" is admitted, but send registers no
    // window service, so the answer is "Command title not found" with the bare name. The same
    // command from another origin is stopped earlier, with the ACL message and the full name.
    const DispatchCase cases[] = {
        {"plugin:shell|open", local, true, "open", {"open"}},
        {"plugin:shell|open", "apphost://localhost", true, "open", {"open"}},
        {"plugin:shell|open", "apphost://localhost/index.html?x=1#y", true, "open", {"open"}},
        {"plugin:shell|execute",
         local,
         false,
         "Command plugin:shell|execute not allowed by ACL",
         {}},
        {"plugin:shell|spawn", local, false, "Command plugin:shell|spawn not allowed by ACL", {}},
        {"plugin:shell|kill", local, false, "Command plugin:shell|kill not allowed by ACL", {}},
        {"plugin:shell|stdin_write",
         local,
         false,
         "Command plugin:shell|stdin_write not allowed by ACL",
         {}},
        {"plugin:shell", local, false, "Command plugin:shell not allowed by ACL", {}},
        {"plugin:shell|open|x", local, false, "Command plugin:shell|open|x not allowed by ACL", {}},
        {"plugin:nosuch|x", local, false, "Command plugin:nosuch|x not allowed by ACL", {}},
        {"plugin:window|title", local, false, "Command title not found", {}},
        {"plugin:window|close", local, false, "Command plugin:window|close not allowed by ACL", {}},
        {"plugin:window|set_title",
         local,
         false,
         "Command plugin:window|set_title not allowed by ACL",
         {}},
        {"plugin:webview|print",
         local,
         false,
         "Command plugin:webview|print not allowed by ACL",
         {}},
        {"plugin:log|log", local, false, "Command plugin:log|log not allowed by ACL", {}},
        {"greet", local, false, "Command greet not found", {}},
        {"", local, false, "Command  not found", {}},
        {"plugin:shell|open",
         "https://example.com/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open",
         "apphost://localhost.evil/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open",
         "apphost://localhostx/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open",
         "apphost://localhost@evil/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open",
         "apphost://localhost:8080/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open",
         "http://localhost/",
         false,
         "Command plugin:shell|open not allowed by ACL",
         {}},
        {"plugin:shell|open", "", false, "Command plugin:shell|open not allowed by ACL", {}},
        {"plugin:window|title",
         "https://example.com/",
         false,
         "Command plugin:window|title not allowed by ACL",
         {}},
        // Prefix-less commands skip admission, so the origin does not matter to them.
        {"greet", "https://example.com/", false, "Command greet not found", {}},
    };
    for (const DispatchCase& c : cases) {
        // The shell service is shared by all rows, so its record must be emptied or earlier
        // hand-overs would count here.
        shell_.handed_over.clear();
        const Outcome outcome = send(std::string(c.command), std::string(c.url));
        // Refused calls get exactly one reply too; fatal, because the next line reads the first
        // one.
        ASSERT_EQ(outcome.replies.size(), 1U) << c.command << " from " << c.url;
        const CallAnswer& reply = outcome.replies.front();
        EXPECT_EQ(reply.ok, c.ok) << c.command << " from " << c.url;
        EXPECT_EQ(reply.value, nlohmann::json(c.answer)) << c.command << " from " << c.url;
        EXPECT_EQ(shell_.handed_over, c.handed_to_shell) << c.command << " from " << c.url;
    }
}

TEST_F(Dispatch, AnswersNotFoundWhenTheServiceDoesNotKnowAnAdmittedCommand) {
    // Knows "title" but not "is_visible", though the permission table admits both.
    RecordingService window("window", {"title"});
    HostCall call;
    std::vector<CallAnswer> replies;
    call.reply = [&replies](CallAnswer answer) { replies.push_back(std::move(answer)); };
    call.url = "apphost://localhost/";
    call.invoke_key = std::string(run_key);
    call.window_label = "main";
    call.webview_label = "main";

    const CallDispatcher dispatcher(*authority_, std::string(page_origin), std::string(run_key),
                                    {&shell_, &window});
    call.command = "plugin:window|is_visible";
    // Passed without std::move because the same call, with its reply and key, is sent again below.
    dispatcher.dispatch(call);
    call.command = "plugin:window|title";
    dispatcher.dispatch(call);

    // Both names arrived, so "is_visible" passed admission, and its error comes from the service
    // declining it.
    EXPECT_EQ(window.handed_over, (std::vector<std::string>{"is_visible", "title"}));
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_EQ(replies[0].value, "Command is_visible not found");
    EXPECT_TRUE(replies[1].ok);
    EXPECT_EQ(replies[1].value, "title");
}

TEST_F(Dispatch, RefusesCallsFromAnotherWindow) {
    const Outcome outcome =
        send("plugin:shell|open", "apphost://localhost/", std::string(run_key), "second");
    ASSERT_EQ(outcome.replies.size(), 1U);
    EXPECT_EQ(outcome.replies.front().value, "Command plugin:shell|open not allowed by ACL");
    EXPECT_TRUE(shell_.handed_over.empty());
}

TEST_F(Dispatch, DropsCallsWithAWrongKeySilentlyForThePage) {
    // Near misses of the right key: last character changed, one character short, one too many, and
    // all in lower case.
    const std::string wrong_keys[] = {"", "Q7vY#a0@kL^3mZ!p&x*f", "Q7vY#a0@kL^3mZ!p&x*",
                                      std::string(run_key) + "x", "q7vy#a0@kl^3mz!p&x*e"};
    for (const std::string& key : wrong_keys) {
        // An allowed command, one without prefix and a forbidden one behave alike, which shows
        // that the key is checked before the name matters.
        for (std::string_view command : {"plugin:shell|open", "greet", "plugin:shell|execute"}) {
            // Capturing must start and end within each pass, as GoogleTest allows one stderr
            // capture at a time.
            testing::internal::CaptureStderr();
            const Outcome outcome = send(std::string(command), "apphost://localhost/", key);
            const std::string printed = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(outcome.replies.empty()) << key << " " << command;
            // The exact text matters: the notice must reveal neither the right key nor the one
            // that was sent.
            EXPECT_EQ(printed, "dropped a page call with a wrong invocation key\n");
            EXPECT_EQ(printed.find(run_key), std::string::npos);
        }
    }
    EXPECT_TRUE(shell_.handed_over.empty());
}

TEST_F(Dispatch, AdmitsNothingWhenTheRunHasNoKey) {
    const CallDispatcher dispatcher(*authority_, std::string(page_origin), "", {&shell_});
    HostCall call;
    bool replied = false;
    call.command = "plugin:shell|open";
    call.url = "apphost://localhost/";
    call.window_label = "main";
    // The call never sets invoke_key, although its command, URL and window label are those of an
    // admitted call. It must end with neither a reply nor a hand-over.
    call.reply = [&replied](CallAnswer) { replied = true; };
    testing::internal::CaptureStderr();
    dispatcher.dispatch(std::move(call));
    // Ends the capture and discards the text; what is printed is not part of this check.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(replied);
    EXPECT_TRUE(shell_.handed_over.empty());
}

TEST_F(Dispatch, RefusesAppCommandsWithoutAccessWhenTheTableCoversThem) {
    // A local copy, so the changes below leave the fixture's authority as it was.
    GrantTable grants = authority_->grants();
    // Makes names without the "plugin:" prefix go through admission, which they otherwise skip.
    grants.app_commands = true;
    grants.allowed["greet"] = {GrantEntry{CallOrigin::local(), {"main"}, {}, {}}};
    const PermissionAuthority strict({}, std::move(grants));
    // With no services at all, even an admitted command ends in "not found". That message for
    // "greet" shows it was let through, while "wave", which has no entry, gets the ACL message.
    const CallDispatcher dispatcher(strict, std::string(page_origin), std::string(run_key), {});

    std::vector<CallAnswer> replies;
    HostCall call;
    call.url = "apphost://localhost/";
    call.invoke_key = std::string(run_key);
    call.window_label = "main";
    call.reply = [&replies](CallAnswer answer) { replies.push_back(std::move(answer)); };
    call.command = "wave";
    dispatcher.dispatch(call);
    call.command = "greet";
    dispatcher.dispatch(call);

    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[0].value, "Command wave not allowed by ACL");
    EXPECT_EQ(replies[1].value, "Command greet not found");
}

TEST(CallOrigin, IsLocalOnlyForThePageOrigin) {
    struct Case {
        std::string_view url;
        bool local;
    };
    // Scheme and host compare without regard to case. After the origin the URL must end or go on
    // with "/", so "localhost.evil", "localhostx", "localhost@evil" and "localhost:1" are all
    // foreign.
    const Case cases[] = {
        {"apphost://localhost", true},
        {"apphost://localhost/", true},
        {"apphost://localhost/anything?x#y", true},
        {"APPHOST://LOCALHOST/", true},
        {"apphost://localhost.evil/", false},
        {"apphost://localhostx", false},
        {"apphost://localhost@evil/", false},
        {"apphost://evil/localhost", false},
        {"apphost://localhost:1/", false},
        {"apphost:localhost", false},
        {"https://localhost/", false},
        {"http://apphost://localhost/", false},
        {"", false},
        {"null", false},
    };
    for (const Case& c : cases) {
        const CallOrigin origin = call_origin(c.url, page_origin);
        EXPECT_EQ(origin.kind == CallOrigin::Kind::Local, c.local) << c.url;
        if (!c.local) {
            // A foreign origin keeps the URL text exactly as it was given.
            EXPECT_EQ(origin.url, c.url);
        }
    }
}

TEST(KeysMatch, OnlyForTheSameBytes) {
    EXPECT_TRUE(keys_match("abc", "abc"));
    EXPECT_TRUE(keys_match("", ""));
    EXPECT_FALSE(keys_match("abc", "abd"));
    EXPECT_FALSE(keys_match("abc", "ab"));
    EXPECT_FALSE(keys_match("abc", "abcd"));
    EXPECT_FALSE(keys_match("abc", "ABC"));
    // The explicit lengths keep the bytes after the NUL in the comparison; a C string compare
    // would stop there and call these two equal.
    EXPECT_FALSE(keys_match(std::string_view("a\0c", 3), std::string_view("a\0d", 3)));
}

} // namespace
} // namespace runtime
