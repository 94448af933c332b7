// What a hostile or broken page can post on the call channel: messages nested far deeper than
// any call needs, arguments of many megabytes, and thousands of calls in a row. None of it may
// crash the host, reach a program, or leave anything behind once a call is answered.
#include "lib/permission_catalogue.hpp"
#include "recording_program.hpp"
#include "runtime/backend/call_message.hpp"
#include "runtime/backend/thread_pool.hpp"
#include "runtime/dispatch.hpp"
#include "runtime/service.hpp"
#include "shell/shell_service.hpp"

#include <cstddef>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

using nlohmann::json;

constexpr std::string_view page_origin = "apphost://localhost";
constexpr std::string_view run_key = "rB7.x:Q2#mV9%kL1@pZ4";
constexpr std::size_t megabytes = 1024 * 1024;

const std::string default_refusal =
    "Scoped command argument at position 0 was found, but failed regex validation "
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// "[[[" … "]]]": `depth` arrays, one inside the other, around `inner`.
std::string nested_arrays(std::size_t depth, std::string_view inner = "") {
    std::string text(depth, '[');
    text += inner;
    text.append(depth, ']');
    return text;
}

// {"a":{"a":…{}…}}: `depth` objects, one inside the other.
std::string nested_objects(std::size_t depth) {
    std::string text;
    text.reserve(depth * 6);
    for (std::size_t i = 1; i < depth; ++i) {
        text += R"({"a":)";
    }
    text += "{}";
    text.append(depth - 1, '}');
    return text;
}

// A call message as the bridge posts it, with the payload spliced in as text.
std::string open_message(std::string_view payload_text, std::string_view extra = "") {
    return std::string(R"({"cmd":"plugin:shell|open","callback":1,"error":2,"payload":)") +
           std::string(payload_text) + std::string(extra) + R"(,"__invokeKey":")" +
           std::string(run_key) + R"("})";
}

// Holds the launches until the test runs them, so nothing reaches a program by accident.
class HeldPool final : public WorkerPool {
  public:
    void spawn(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    [[nodiscard]] std::size_t held() const { return tasks_.size(); }
    void run_all() {
        auto tasks = std::move(tasks_);
        tasks_.clear();
        for (const auto& task : tasks) {
            task();
        }
    }
    void drop_all() { tasks_.clear(); }

  private:
    std::vector<std::function<void()>> tasks_;
};

// Answers collected from any thread.
class Answers {
  public:
    ReplyFn reply() {
        return [this, token = token_](CallAnswer answer) {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
        };
    }
    [[nodiscard]] std::vector<CallAnswer> all() const {
        std::lock_guard lock(mutex_);
        return answers_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        answers_.clear();
    }
    // How many reply routes are still held anywhere besides this collector.
    [[nodiscard]] long routes_alive() const { return token_.use_count() - 1; }

  private:
    mutable std::mutex mutex_;
    std::vector<CallAnswer> answers_;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// The real admission and the real shell service, with an opener that a test may write and a
// pool that holds every launch.
class CallRobustness : public ::testing::Test {
  protected:
    void SetUp() override {
        auto built = app_lib::build_permission_authority();
        ASSERT_TRUE(built) << built.error().message;
        authority_ = std::move(built).value();
        ASSERT_TRUE(shell_.setup({config_, pool_}).ok());
    }

    [[nodiscard]] CallDispatcher dispatcher() {
        return CallDispatcher(*authority_, std::string(page_origin), std::string(run_key),
                              {&shell_});
    }

    // Parses the text as the web view hands it over and dispatches it from the main window.
    // False when the message was dropped as malformed.
    bool post(std::string_view text) {
        auto message = parse_call_message(text);
        if (!message) {
            return false;
        }
        HostCall call;
        call.command = std::move(message->command);
        call.args = std::move(message->payload);
        call.url = "apphost://localhost/";
        call.invoke_key = std::move(message->invoke_key);
        call.window_label = "main";
        call.webview_label = "main";
        call.reply = answers_.reply();
        dispatcher().dispatch(std::move(call));
        return true;
    }

    HostCall open_call(json args) {
        HostCall call;
        call.command = "plugin:shell|open";
        call.args = std::move(args);
        call.url = "apphost://localhost/";
        call.invoke_key = std::string(run_key);
        call.window_label = "main";
        call.webview_label = "main";
        call.reply = answers_.reply();
        return call;
    }

    shell_fixture::TempFolder folder_;
    std::filesystem::path opener_ = folder_.path() / "opener";
    AppConfig config_;
    HeldPool pool_;
    services::shell::ShellService shell_{opener_.string(), {}};
    std::unique_ptr<PermissionAuthority> authority_;
    Answers answers_;
};

// The JSON reader would build every level (millions of allocations on the UI thread for a few
// megabytes of "["), so a message nested deeper than a call can need is dropped unread.
TEST_F(CallRobustness, DropsMessagesNestedDeeperThanTheLimit) {
    const std::size_t deep = 100'000;
    struct Case {
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"path of nested arrays", open_message(R"({"path":)" + nested_arrays(deep) + "}")},
        {"payload of nested objects", open_message(nested_objects(deep))},
        {"nested options beside a good path",
         open_message(R"({"path":"https://ab"})", R"(,"options":)" + nested_arrays(deep))},
        {"the whole message nested", nested_arrays(deep, R"({"cmd":"greet"})")},
        {"ten megabytes of openings, never closed", std::string(10 * megabytes, '[')},
        {"nested objects after two megabytes of spaces",
         std::string(2 * megabytes, ' ') + nested_objects(deep)},
        {"one past the limit",
         open_message(R"({"path":)" + nested_arrays(max_call_message_depth - 1) + "}")},
    };
    for (const auto& [name, text] : cases) {
        auto message = parse_call_message(text);
        ASSERT_FALSE(message) << name;
        EXPECT_EQ(message.error().code, runtime::ErrorCode::TooDeep)
            << name << ": " << message.error().message;
        EXPECT_FALSE(post(text)) << name;
    }
    EXPECT_TRUE(answers_.all().empty());
    EXPECT_EQ(pool_.held(), 0U);
}

// Up to the limit a call is read and answered as usual, and brackets inside strings are text,
// not nesting.
TEST_F(CallRobustness, ReadsMessagesUpToTheLimitAndBracketsInStrings) {
    const std::string brackets_in_text =
        "https://ab/" + std::string(100'000, '[') + R"(\"{)" + std::string(100'000, '{');
    struct Case {
        std::string name;
        std::string text;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"path at the deepest level allowed",
         open_message(R"({"path":)" + nested_arrays(max_call_message_depth - 2) + "}"),
         "invalid args `path` for command `open`: invalid type: sequence, expected a string"},
        {"brackets in a refused address",
         open_message(R"({"path":"file:)" + std::string(200'000, '[') + R"("})"), default_refusal},
        {"escaped quotes do not end the string",
         open_message(R"({"path":"tel:\")" + nested_arrays(1000) + R"("})"), default_refusal},
    };
    for (const auto& [name, text, answer] : cases) {
        answers_.clear();
        ASSERT_TRUE(post(text)) << name << ": dropped";
        const auto all = answers_.all();
        ASSERT_EQ(all.size(), 1U) << name;
        EXPECT_FALSE(all[0].ok) << name;
        EXPECT_EQ(all[0].value, json(answer)) << name;
    }
    EXPECT_EQ(pool_.held(), 0U);

    answers_.clear();
    ASSERT_TRUE(post(open_message(json{{"path", brackets_in_text}}.dump())));
    EXPECT_TRUE(answers_.all().empty()) << "an address the pattern admits is answered by the pool";
    EXPECT_EQ(pool_.held(), 1U);
}

// Arguments of ten megabytes are answered like small ones; the texts that quote them quote
// them whole, and an address too long for the system to start a program with launches nothing.
TEST_F(CallRobustness, AnswersArgumentsOfTenMegabytes) {
    const std::string filler(10 * megabytes, 'a');
    struct Case {
        std::string name;
        std::string command;
        json args;
        std::string key;
        std::optional<std::string> answer; // none: no answer at all
    };
    const std::vector<Case> cases = {
        {"refused address", "plugin:shell|open", json{{"path", "file:///" + filler}},
         std::string(run_key), default_refusal},
        {"address of line feeds", "plugin:shell|open",
         json{{"path", "https://" + std::string(10 * megabytes, '\n')}}, std::string(run_key),
         default_refusal},
        {"unknown program", "plugin:shell|open", json{{"path", "https://ab"}, {"with", filler}},
         std::string(run_key), "invalid args `with` for command `open`: unknown program " + filler},
        {"command name", "plugin:shell|" + filler, json::object(), std::string(run_key),
         "Command plugin:shell|" + filler + " not allowed by ACL"},
        {"command without prefix", filler, json::object(), std::string(run_key),
         "Command " + filler + " not found"},
        {"invocation key", "plugin:shell|open", json{{"path", "https://ab"}}, filler, std::nullopt},
    };
    for (const auto& [name, command, args, key, answer] : cases) {
        answers_.clear();
        HostCall call = open_call(args);
        call.command = command;
        call.invoke_key = key;
        dispatcher().dispatch(std::move(call));
        const auto all = answers_.all();
        if (!answer) {
            EXPECT_TRUE(all.empty()) << name;
            continue;
        }
        ASSERT_EQ(all.size(), 1U) << name;
        EXPECT_FALSE(all[0].ok) << name;
        EXPECT_TRUE(all[0].value == json(*answer)) << name;
    }
    EXPECT_EQ(pool_.held(), 0U) << "a refused call reached the pool";
}

TEST_F(CallRobustness, LaunchesNothingForAnAddressTooLongToHandOver) {
    shell_fixture::write_recording_program(opener_.parent_path(), opener_.filename());
    dispatcher().dispatch(
        open_call(json{{"path", "https://ab/" + std::string(10 * megabytes, 'x')}}));
    ASSERT_EQ(pool_.held(), 1U);
    pool_.run_all();

    const auto all = answers_.all();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_FALSE(all[0].ok);
    EXPECT_EQ(all[0].value, json("Scoped shell IO error: Argument list too long"));
    // The answer comes after the exec failed, so a record could only exist if the opener ran.
    EXPECT_FALSE(std::filesystem::exists(shell_fixture::record_path(opener_)));
}

// Thousands of calls in a row: each is answered once, and once answered nothing of it stays
// behind in the dispatcher or the service. Only launches waiting for the pool hold a route.
TEST_F(CallRobustness, AnswersAFloodOnceEachAndKeepsNothing) {
    const std::vector<std::string> messages = {
        open_message(R"({"path":"file:///etc/passwd"})"),
        open_message(R"({"path":5})"),
        open_message(R"({})"),
        R"({"cmd":"plugin:shell|execute","callback":1,"error":2,"__invokeKey":")" +
            std::string(run_key) + R"("})",
        R"({"cmd":"plugin:window|title","callback":1,"error":2,"__invokeKey":")" +
            std::string(run_key) + R"("})",
        R"({"cmd":"greet","callback":1,"error":2,"__invokeKey":")" + std::string(run_key) + R"("})",
        R"({"cmd":"plugin:shell|open","callback":1,"error":2,"__invokeKey":"wrong"})",
        open_message(R"({"path":"https://example.com/tavroovami"})"),
        open_message(nested_arrays(max_call_message_depth + 1)),
    };
    // Per round: six answered at once (three by the service, one refused by admission, two not
    // found), two dropped unanswered, one launch held by the pool.
    const std::size_t rounds = 2000;
    for (std::size_t round = 0; round < rounds; ++round) {
        for (const std::string& text : messages) {
            static_cast<void>(post(text));
        }
    }
    EXPECT_EQ(answers_.all().size(), rounds * 6);
    EXPECT_EQ(pool_.held(), rounds);
    EXPECT_EQ(answers_.routes_alive(), static_cast<long>(rounds)) << "a route outlived its call";

    pool_.drop_all();
    EXPECT_EQ(answers_.routes_alive(), 0);
    EXPECT_EQ(answers_.all().size(), rounds * 6) << "a dropped launch answered";
}

// A worker stuck in a launch (a hung file system, a slow fork) never holds up admission: the
// UI thread only queues launches, and refusals are answered at once.
TEST_F(CallRobustness, AdmitsCallsWhileEveryWorkerIsStuck) {
    ThreadPool workers(1);
    AppConfig config;
    services::shell::ShellService shell(opener_.string(), {});
    ASSERT_TRUE(shell.setup({config, workers}).ok());
    const CallDispatcher dispatch(*authority_, std::string(page_origin), std::string(run_key),
                                  {&shell});

    std::promise<void> unstick;
    std::shared_future<void> stuck = unstick.get_future().share();
    workers.spawn([stuck] { stuck.wait(); });

    const std::size_t calls = 40;
    for (std::size_t i = 0; i < calls; ++i) {
        dispatch.dispatch(open_call(json{{"path", i % 2 == 0 ? "https://ab" : "ftp://ab"}}));
    }
    EXPECT_EQ(answers_.all().size(), calls / 2) << "refusals wait for the pool";
    for (const CallAnswer& answer : answers_.all()) {
        EXPECT_EQ(answer.value, json(default_refusal));
    }

    unstick.set_value();
    // The opener does not exist: every queued launch fails to start and says so.
    std::promise<void> drained;
    workers.spawn([&drained] { drained.set_value(); });
    drained.get_future().wait();
    const auto all = answers_.all();
    ASSERT_EQ(all.size(), calls);
    for (std::size_t i = calls / 2; i < calls; ++i) {
        EXPECT_EQ(all[i].value, json("Scoped shell IO error: No such file or directory"));
    }
}

} // namespace
} // namespace runtime
