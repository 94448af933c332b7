/*
 * Drives the shell service's open command and checks which thread answers a call and which program
 * is started with which arguments. A test builds a call whose reply lands in an Answers object and
 * passes it to the service. A refusal is in Answers when handle returns, while a launch waits as a
 * task in HeldPool until the test starts it. The programs started are recording scripts in a
 * temporary folder, and their records show what arguments arrived. A script must be written before
 * the pool runs, and the pool must be joined before the Answers object goes out of scope.
 */
#include "recording_program.hpp"
#include "shell/shell_service.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace services::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::literals;
using runtime::CallAnswer;
using shell_fixture::wait_for_recording;
using shell_fixture::write_recording_program;

// Holds the tasks it is given until the test runs them on a thread of their own, so a test
// sees what happened on the calling thread before anything reached the pool.
class HeldPool final : public runtime::WorkerPool {
  public:
    // Destroying a std::thread that is still joinable ends the process, so the runner is joined
    // here even when a test left early. Tasks that were not started are dropped without running.
    ~HeldPool() override { join(); }

    // The list has no lock: spawn, held and start belong on the test's thread.
    void spawn(std::function<void()> task) override { tasks_.push_back(std::move(task)); }

    [[nodiscard]] std::size_t held() const { return tasks_.size(); }

    // Needs the previous runner to be joined, because assigning to a joinable std::thread ends the
    // process.
    void start() {
        // The closure takes the list with it, so the runner works on its own copy of nothing
        // shared and the test may go on using tasks_.
        runner_ = std::thread([tasks = std::move(tasks_)] {
            for (const auto& task : tasks) {
                task();
            }
        });
        // A moved-from vector has no promised content; clearing it makes held() count from zero
        // for the next round.
        tasks_.clear();
    }
    // May be called again at no cost: once joined, the thread is no longer joinable, so the
    // destructor after run_all does nothing.
    void join() {
        if (runner_.joinable()) {
            runner_.join();
        }
    }
    void run_all() {
        start();
        join();
    }

  private:
    std::vector<std::function<void()>> tasks_;
    std::thread runner_;
};

// Collects the answers sent to the page, from whichever thread sends them.
class Answers {
  public:
    // The returned function keeps a bare pointer to this object, so the object must outlive the
    // last call made through it. Tests hold Answers as a local while the pool belongs to the
    // fixture, which is why they join the pool before they can return.
    runtime::ReplyFn reply() {
        return [this](CallAnswer answer) {
            {
                std::lock_guard lock(mutex_);
                answers_.push_back(std::move(answer));
            }
            // Notifying after the lock is released lets the woken waiter take the mutex at once.
            arrived_.notify_all();
        };
    }

    // Returns a copy made under the lock, so the caller can inspect it while another thread adds
    // answers.
    [[nodiscard]] std::vector<CallAnswer> all() const {
        std::lock_guard lock(mutex_);
        return answers_;
    }

    // The one answer, waiting for it within a bound that only guards against a hang.
    [[nodiscard]] std::optional<CallAnswer> wait_for_one() {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(20), [this] { return !answers_.empty(); });
        // Covers both failures: no answer within the bound, and more than one already there. A
        // second answer that comes after this check goes unnoticed.
        if (answers_.size() != 1) {
            return std::nullopt;
        }
        return answers_.front();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<CallAnswer> answers_;
};

// The command field holds the full name whatever the test passes to handle, and answers is kept by
// reference through the reply.
runtime::HostCall call_with(runtime::CallArguments args, Answers& answers) {
    runtime::HostCall call;
    call.command = "plugin:shell|open";
    call.args = std::move(args);
    call.url = "apphost://localhost";
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = answers.reply();
    return call;
}

class ShellServiceTest : public ::testing::Test {
  protected:
    // Creates the programs folder empty and puts nothing at the opener's path, so a launch fails
    // until the test writes a script there.
    ShellServiceTest() { fs::create_directories(programs_); }

    // A service whose opener and named programs are recording scripts in the test's folder.
    std::unique_ptr<ShellService> service_with(std::map<std::string, json> plugins = {}) {
        // Replaces the settings of an earlier call, so a loop can build one service per case; with
        // no argument the service sees no plugin settings.
        config_.plugins = std::move(plugins);
        auto service = std::make_unique<ShellService>(opener_.string(),
                                                      std::vector<std::string>{programs_.string()});
        const auto set_up = service->setup({config_, pool_});
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
        // return one. The error is read only when the check fails.
        EXPECT_TRUE(set_up.ok()) << set_up.error().message;
        return service;
    }

    // Order matters: the two paths below are built from folder_, so it must be declared first.
    // pool_ comes last and is destroyed first, which joins its thread while the folder and
    // settings still exist.
    shell_fixture::TempFolder folder_;
    fs::path programs_ = folder_.path() / "bin";
    fs::path opener_ = folder_.path() / "opener";
    runtime::AppConfig config_;
    HeldPool pool_;
};

TEST_F(ShellServiceTest, IsNamedShell) {
    EXPECT_EQ(service_with()->name(), "shell");
}

// The call itself names open each time, so a false result shows that the command argument decides,
// and that it is compared exactly: case, a trailing space and the full plugin name all miss. An
// unknown command gets neither an answer nor a task.
TEST_F(ShellServiceTest, KnowsNoCommandButOpen) {
    auto service = service_with();
    for (const std::string_view command :
         {"execute", "spawn", "kill", "stdin_write", "", "Open", "open ", "plugin:shell|open"}) {
        Answers answers;
        auto call = call_with(json{{"path", "https://example.com/"}}, answers);
        EXPECT_FALSE(service->handle(command, call)) << command;
        EXPECT_TRUE(answers.all().empty()) << command;
    }
    EXPECT_EQ(pool_.held(), 0U);
}

// Every refusal is answered at once, on the calling thread, and nothing reaches the pool.
TEST_F(ShellServiceTest, RefusesBadCallsWithTheirTexts) {
    const std::string default_refusal =
        "Scoped command argument at position 0 was found, but failed regex validation "
        R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
    const std::string nul_refusal =
        "invalid args `path` for command `open`: the address holds a NUL character, so it "
        "cannot be handed to the opener whole";
    // With open set to false the refusal names the pattern host^, which no address can match,
    // because ^ cannot hold after the letters before it.
    const std::map<std::string, json> switched_off = {{"shell", json{{"open", false}}}};
    // The configured pattern is set between ^ and $, so it must cover the whole address:
    // example.org fails although it has the same form.
    const std::map<std::string, json> narrowed = {
        {"shell", json{{"open", R"(https://example\.com/.*)"}}}};
    struct Case {
        std::string name;
        std::map<std::string, json> plugins;
        runtime::CallArguments args;
        std::string text;
        bool whole_text = true; // false: `text` is the start of the answer
    };
    const std::vector<Case> cases = {
        {"path missing",
         {},
         json::object(),
         "invalid args `path` for command `open`: command "
         "open missing required key path"},
        {"path missing, with known",
         {},
         json{{"with", "firefox"}},
         "invalid args `path` for command `open`: command open missing required key path"},
        {"path missing before an unknown with",
         {},
         json{{"with", "Netscape"}},
         "invalid args `path` for command `open`: command open missing required key path"},
        {"arguments not an object",
         {},
         json::array({"https://example.com/"}),
         "invalid args `path` for command `open`: command open missing required key path"},
        {"bytes instead of arguments",
         {},
         std::vector<std::uint8_t>{1, 2, 3},
         "invalid args `path` for command `open`: command open expected a value for key path "
         "but the IPC call used a bytes payload"},
        {"path a number", {}, json{{"path", 5}}, "invalid args `path` for command `open`: ", false},
        {"path null",
         {},
         json{{"path", nullptr}},
         "invalid args `path` for command `open`: ",
         false},
        {"path a list",
         {},
         json{{"path", json::array({"https://ab"})}},
         "invalid args `path` for command `open`: ",
         false},
        {"with a number",
         {},
         json{{"path", "https://example.com/"}, {"with", 5}},
         "invalid args `with` for command `open`: ",
         false},
        {"with a boolean",
         {},
         json{{"path", "https://example.com/"}, {"with", true}},
         "invalid args `with` for command `open`: ",
         false},
        {"with unknown",
         {},
         json{{"path", "https://example.com/"}, {"with", "NetScape"}},
         "invalid args `with` for command `open`: unknown program NetScape"},
        {"with unknown, not lower-cased",
         {},
         json{{"path", "https://ab"}, {"with", "EDGE"}},
         "invalid args `with` for command `open`: unknown program EDGE"},
        {"with checked before scope",
         {},
         json{{"path", "file:///etc"}, {"with", "ie"}},
         "invalid args `with` for command `open`: unknown program ie"},
        {"NUL inside the address", {}, json{{"path", "https://ab\0.evil"s}}, nul_refusal},
        {"NUL at the end of the address", {}, json{{"path", "https://ab\0"s}}, nul_refusal},
        {"NUL checked before with",
         {},
         json{{"path", "https://ab\0"s}, {"with", "ie"}},
         nul_refusal},
        {"file address", {}, json{{"path", "file:///etc/passwd"}}, default_refusal},
        {"empty address", {}, json{{"path", ""}}, default_refusal},
        {"upper-case scheme", {}, json{{"path", "HTTPS://example.com"}}, default_refusal},
        {"phone with plus", {}, json{{"path", "tel:+41441234567"}}, default_refusal},
        {"refused with a known program",
         {},
         json{{"path", "ftp://ab"}, {"with", "Safari"}},
         default_refusal},
        {"switched off", switched_off, json{{"path", "https://example.com/"}},
         "Scoped command argument at position 0 was found, but failed regex validation host^"},
        {"narrowed elsewhere", narrowed, json{{"path", "https://example.org/"}},
         "Scoped command argument at position 0 was found, but failed regex validation "
         R"(^https://example\.com/.*$)"},
    };
    for (const auto& [name, plugins, args, text, whole_text] : cases) {
        auto service = service_with(plugins);
        Answers answers;
        auto call = call_with(args, answers);
        EXPECT_TRUE(service->handle("open", call)) << name;
        const auto all = answers.all();
        // ASSERT, because the lines below index the first answer.
        ASSERT_EQ(all.size(), 1U) << name << ": answered on the calling thread";
        EXPECT_FALSE(all[0].ok) << name;
        ASSERT_TRUE(all[0].value.is_string()) << name;
        const auto answer = all[0].value.get<std::string>();
        if (whole_text) {
            EXPECT_EQ(answer, text) << name;
        } else {
            // substr shortens its length when the answer is shorter than the text, so a short
            // answer fails the comparison instead of throwing.
            EXPECT_EQ(answer.substr(0, text.size()), text) << name;
            EXPECT_GT(answer.size(), text.size()) << name << ": the reader's reason is missing";
        }
        // The pool is shared by all cases and not run here, so one stray task also fails the cases
        // after it.
        EXPECT_EQ(pool_.held(), 0U) << name << ": a refused call reached the pool";
    }
}

TEST_F(ShellServiceTest, LaunchesOnThePoolAndAnswersNull) {
    write_recording_program(opener_.parent_path(), opener_.filename());
    auto service = service_with();
    Answers answers;
    auto call = call_with(json{{"path", "https://example.com/tavroOVAMI"}}, answers);
    ASSERT_TRUE(service->handle("open", call));

    EXPECT_TRUE(answers.all().empty()) << "the launch ran on the calling thread";
    ASSERT_EQ(pool_.held(), 1U);
    pool_.run_all();

    const auto answer = answers.wait_for_one();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok);
    EXPECT_TRUE(answer->value.is_null());
    // The answer can arrive before the script has written its record, so the record has to be
    // waited for as well.
    const auto recording = wait_for_recording(opener_);
    ASSERT_TRUE(recording.has_value()) << "the opener never ran";
    EXPECT_EQ(recording->args, std::vector<std::string>{"https://example.com/tavroOVAMI"});
}

// The address is one argument of its own: spaces, quotes and shell syntax reach the opener
// untouched and run nothing.
TEST_F(ShellServiceTest, HandsTheAddressOverAsOneArgument) {
    write_recording_program(opener_.parent_path(), opener_.filename());
    const fs::path injected = folder_.path() / "INJECTED";
    const std::string address = "https://ab c;touch " + injected.string() + " $(touch " +
                                injected.string() + ") `touch " + injected.string() +
                                R"(` 'q' "q")";
    auto service = service_with();
    Answers answers;
    auto call = call_with(json{{"path", address}}, answers);
    ASSERT_TRUE(service->handle("open", call));
    pool_.run_all();

    const auto answer = answers.wait_for_one();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok) << answer->value.dump();
    const auto recording = wait_for_recording(opener_);
    ASSERT_TRUE(recording.has_value()) << "the opener never ran";
    EXPECT_EQ(recording->args, std::vector<std::string>{address});
    // Checked after the record exists: only once the opener has run does the missing file prove
    // anything.
    EXPECT_FALSE(fs::exists(injected));
}

TEST_F(ShellServiceTest, OpensWithTheNamedProgram) {
    for (const char* name : {"gio", "firefox", "google-chrome", "chromium", "kde-open"}) {
        write_recording_program(programs_, name);
    }
    const std::string address = "https://example.com/";
    struct Case {
        json with;
        fs::path program;
        std::vector<std::string> args;
    };
    // Names match without regard to case, and null, open and xdg-open all mean the default opener.
    // Both Google Chrome and chrome lead to google-chrome, while gio gets the word open ahead of
    // the address.
    const std::vector<Case> cases = {
        {nullptr, opener_, {address}},
        {"OPEN", opener_, {address}},
        {"xdg-open", opener_, {address}},
        {"FireFox", programs_ / "firefox", {address}},
        {"Google Chrome", programs_ / "google-chrome", {address}},
        {"chrome", programs_ / "google-chrome", {address}},
        {"Chromium", programs_ / "chromium", {address}},
        {"gio", programs_ / "gio", {"open", address}},
        {"KDE-Open", programs_ / "kde-open", {address}},
    };
    write_recording_program(opener_.parent_path(), opener_.filename());
    for (const auto& [with, program, args] : cases) {
        // Several cases share a program, so an old record would satisfy the wait below with the
        // previous run's arguments. Removing a file that does not exist is no error.
        fs::remove(shell_fixture::record_path(program));
        auto service = service_with();
        Answers answers;
        auto call = call_with(json{{"path", address}, {"with", with}}, answers);
        ASSERT_TRUE(service->handle("open", call)) << with;
        pool_.run_all();

        const auto answer = answers.wait_for_one();
        ASSERT_TRUE(answer.has_value()) << with;
        EXPECT_TRUE(answer->ok) << with << ": " << answer->value.dump();
        const auto recording = wait_for_recording(program);
        ASSERT_TRUE(recording.has_value()) << with << ": " << program << " never ran";
        EXPECT_EQ(recording->args, args) << with;
    }
}

// These names are known, so the call is accepted and queued; the failure shows only when the task
// tries to start the program, and all cases give the same text.
TEST_F(ShellServiceTest, ReportsProgramsThatCannotStart) {
    const std::string not_found = "Scoped shell IO error: No such file or directory";
    struct Case {
        std::string name;
        json args;
    };
    // No opener and no named program exists in the test's folder.
    const std::vector<Case> cases = {
        {"missing opener", json{{"path", "https://example.com/"}}},
        {"Safari exists on macOS only", json{{"path", "https://example.com/"}, {"with", "Safari"}}},
        {"start exists on Windows only", json{{"path", "https://example.com/"}, {"with", "start"}}},
        {"named program not installed",
         json{{"path", "https://example.com/"}, {"with", "wslview"}}},
    };
    for (const auto& [name, args] : cases) {
        auto service = service_with();
        Answers answers;
        auto call = call_with(args, answers);
        ASSERT_TRUE(service->handle("open", call)) << name;
        EXPECT_EQ(pool_.held(), 1U) << name << ": the launch belongs on the pool";
        pool_.run_all();
        const auto answer = answers.wait_for_one();
        ASSERT_TRUE(answer.has_value()) << name;
        EXPECT_FALSE(answer->ok) << name;
        EXPECT_EQ(answer->value, json(not_found)) << name;
    }
}

// The answer comes once the opener has started, not when it ends: this opener waits for the
// test to let it go, and the answer must already be there.
TEST_F(ShellServiceTest, AnswersWithoutWaitingForTheOpener) {
    write_recording_program(opener_.parent_path(), opener_.filename(), {.gated = true});
    auto service = service_with();
    Answers answers;
    auto call = call_with(json{{"path", "https://example.com/"}}, answers);
    ASSERT_TRUE(service->handle("open", call));
    // start rather than run_all, which would join the runner before the test could look for the
    // answer and release the opener.
    pool_.start();

    const auto answer = answers.wait_for_one();
    // Sampled before the release, since afterwards the record may appear at any moment.
    const bool opener_finished_first = fs::exists(shell_fixture::record_path(opener_));
    // Release and join come before the first ASSERT: returning earlier would leave the opener
    // waiting and could destroy answers while the runner still uses it.
    shell_fixture::release(opener_);
    pool_.join();

    ASSERT_TRUE(answer.has_value()) << "no answer while the opener was running";
    EXPECT_TRUE(answer->ok) << answer->value.dump();
    EXPECT_FALSE(opener_finished_first);
    const auto recording = wait_for_recording(opener_);
    ASSERT_TRUE(recording.has_value()) << "the opener never ran";
    EXPECT_EQ(recording->args, std::vector<std::string>{"https://example.com/"});
}

TEST_F(ShellServiceTest, SetupStopsOnAPatternThatDoesNotCompile) {
    config_.plugins = {{"shell", json{{"open", "https://(example"}}}};
    // Built directly, because service_with expects setup to succeed.
    ShellService service(opener_.string());
    const auto set_up = service.setup({config_, pool_});
    ASSERT_FALSE(set_up.ok());
    // Only the start is compared, as the rest is the reason for the failed compile. The pattern
    // appears with its added ^ and $.
    const std::string start = "invalid regex ^https://(example$: ";
    EXPECT_EQ(set_up.error().message.substr(0, start.size()), start);
}

// The registered service stands behind the default pattern.
TEST(ShellServiceInit, UsesTheDefaultPattern) {
    runtime::AppConfig config;
    HeldPool pool;
    auto service = make_service();
    ASSERT_TRUE(service->setup({config, pool}).ok());
    EXPECT_EQ(service->name(), "shell");

    Answers answers;
    // One character short of passing: \w+ takes the a and leaves nothing for the final .+, whereas
    // mailto:ab would match. Being refused, the call starts no program, which matters as
    // make_service is given no test opener.
    auto call = call_with(json{{"path", "mailto:a"}}, answers);
    ASSERT_TRUE(service->handle("open", call));
    ASSERT_EQ(answers.all().size(), 1U);
    EXPECT_EQ(answers.all()[0].value,
              json("Scoped command argument at position 0 was found, but failed regex "
                   R"(validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"));
}

} // namespace
} // namespace services::shell
