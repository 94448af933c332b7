// The start a backend runs through: what the core asks of it, in which order, and how a start
// that cannot go on ends. The recording backend stands in for a toolkit.
#include "fake_backend.hpp"
#include "notes_app.hpp"
#include "runtime/program_environment.hpp"
#include "runtime/report.hpp"
#include "runtime/thread_name.hpp"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace runtime {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RunApplication : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "run-application-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        fs::remove_all(root_);
    }

    std::unique_ptr<Application> notes(SetupFn setup = {}) {
        AppContext context = notes_context();
        context.config.identifier = "com.example.notes";
        auto app = build_application(std::move(context), {}, std::move(setup), notes_program());
        EXPECT_TRUE(app);
        return std::move(app).value();
    }

    fake_backend::RecordingBackend backend() {
        return fake_backend::RecordingBackend(
            {(root_ / "data").string(), (root_ / "cache").string()});
    }

    fs::path root_;
};

TEST_F(RunApplication, StartsInOrderAndOpensOnlyTheWindowsMadeAtStart) {
    auto app = notes();
    auto recording = backend();
    const auto status = run_application(recording, *app);
    ASSERT_TRUE(status);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"prepare_process", "start_toolkit com.example.notes",
                                        "start_engine", "start_view apphost://localhost",
                                        "run_loop", "install_menu Notes", "open_window 0 main",
                                        "close_window main"}));
    // The loop ended as it must when the last window closed, and its status is the run's.
    EXPECT_EQ(*status, 0);
    // The script engine is to run without its compilers, which engines turn on by default; the
    // backend is handed the options to set, every one.
    ASSERT_TRUE(recording.preparation);
    EXPECT_EQ(recording.preparation->engine_options,
              (std::vector<backend::EngineOption>{{"JSC_useJIT", "false"}}));
    // The page is drawn without a GPU, and so is the window around it.
    EXPECT_EQ(recording.preparation->gpu_compositing, page_view_policy.gpu_drawing);
    EXPECT_FALSE(recording.preparation->gpu_compositing);
    EXPECT_EQ(recording.engine.folders.data, (root_ / "data/com.example.notes").string());
    EXPECT_EQ(recording.engine.folders.cache, (root_ / "cache/com.example.notes").string());
    EXPECT_TRUE(fs::is_directory(recording.engine.folders.data));
    EXPECT_TRUE(fs::is_directory(recording.engine.folders.cache));
    EXPECT_EQ(recording.engine.page_origin, "apphost://localhost");
    ASSERT_EQ(recording.views.size(), 1u);
    EXPECT_EQ(recording.views[0].page_scripts.size(), app->windows[0].page_scripts.size());
    // The core decides how the view behaves and how much the engine keeps; the backend only
    // carries it out.
    const auto fields = [](const ViewPolicy& policy) {
        return std::tuple(policy.developer_tools, policy.tab_stops_on_links,
                          policy.back_forward_gestures, policy.page_cache, policy.console_output,
                          policy.script_opened_windows, policy.gpu_drawing, policy.permissions);
    };
    EXPECT_EQ(fields(recording.views[0].policy), fields(page_view_policy));
    EXPECT_EQ(recording.engine.cache_model, page_cache_model);
}

// What the menu bar and the About panel are, the backend is told, down to the keys: on this
// platform's desktops every key is typed with Control, the panel shows the window's icon and
// is a modal dialog of its window. Nothing is left for the backend to choose.
TEST_F(RunApplication, HandsTheMenusKeysAndTheAboutPanelOverDecided) {
    auto app = notes();
    auto recording = backend();
    ASSERT_TRUE(run_application(recording, *app));
    ASSERT_FALSE(recording.menu_entries.empty());
    std::vector<std::string> keys;
    for (const DesktopMenuEntry& entry : recording.menu_entries) {
        if (entry.accelerator) {
            const auto parsed = parse_accelerator(*entry.accelerator);
            ASSERT_TRUE(parsed) << *entry.accelerator;
            EXPECT_FALSE(parsed->command_or_control || parsed->command) << *entry.accelerator;
            keys.push_back(*entry.accelerator);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+H", "Ctrl+Q", "Ctrl+W", "Ctrl+Z",
                                              "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V",
                                              "Ctrl+A", "F11", "Ctrl+M", "Ctrl+W"}));
    ASSERT_TRUE(recording.about);
    EXPECT_EQ(recording.about->name, "Notes");
    EXPECT_EQ(recording.about->icon, &app->context.default_window_icon);
    EXPECT_TRUE(recording.about->modal);
}

// The page's language comes from the locale the toolkit set as it started. Read any earlier, it
// would be the "C" every program starts in, and the page would get none.
TEST_F(RunApplication, ThePagesLanguageFollowsTheLocaleTheToolkitSets) {
    // A locale of that name made of the C locale's data, so the machine need not have it.
    const fs::path c_locale = "/usr/lib/locale/C.utf8";
    ASSERT_TRUE(fs::is_directory(c_locale)) << "the C library's C.utf8 locale is missing";
    fs::create_directory(root_ / "locales");
    fs::create_directory_symlink(c_locale, root_ / "locales/de_CH.UTF-8");
    ASSERT_EQ(::setenv("LOCPATH", (root_ / "locales").c_str(), 1), 0);
    ASSERT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C");

    auto app = notes();
    auto recording = backend();
    recording.locale = "de_CH.UTF-8";
    const auto status = run_application(recording, *app);
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(recording.engine.language, "de-CH");
}

// Until its page has drawn, each view shows its window's background colour when the window has
// one, else the program's first page colour, else the engine's default.
TEST_F(RunApplication, EachViewShowsItsWindowsColourElseTheProgramsFirstColour) {
    struct Case {
        std::optional<std::string> program;
        std::optional<std::string> window;
        std::optional<std::string> first; // of the view of `window`
    };
    const Case cases[] = {
        {"#121212", std::nullopt, "#121212"},
        {"#121212", "#336699", "#336699"},
        {std::nullopt, "#336699", "#336699"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        AppContext context = notes_context();
        context.config.windows.front().background_color = c.window;
        // A second window made at start without a colour of its own.
        WindowSettings side;
        side.label = "side";
        context.config.windows.push_back(side);
        ProgramSettings program = notes_program();
        program.first_page_colour = c.program;
        auto app = build_application(std::move(context), {}, {}, std::move(program));
        ASSERT_TRUE(app);
        auto recording = backend();
        ASSERT_TRUE(run_application(recording, **app));
        ASSERT_EQ(recording.views.size(), 2u);
        EXPECT_EQ(recording.views[0].first_colour, c.first)
            << c.program.value_or("-") << " " << c.window.value_or("-");
        EXPECT_EQ(recording.views[1].first_colour, c.program)
            << c.program.value_or("-") << " " << c.window.value_or("-");
    }
}

// A quit while a launch is still on a worker. The launch reads what the program keeps for the
// whole run (the names it set in the environment, the report prefix); the process ends only
// once it is done. An end that ran exit()'s static destructors under it shows as a
// use-after-free under the sanitizers (scripts/sanitize).
std::atomic<bool> exit_begun = false;
std::atomic<bool> launch_done = false;

// Registered before the program sets its first variable, so that exit() would run it after
// destroying the names; it then holds the exit until the launch has read them.
void hold_exit_for_the_launch() {
    exit_begun = true;
    for (int i = 0; i < 500 && !launch_done; ++i) {
        std::this_thread::sleep_for(10ms);
    }
}

void launch() {
    // Still under way when the user quits: it goes on once the end has begun, or after a while.
    for (int i = 0; i < 50 && !exit_begun; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    const auto environment = user_environment();
    report("launched with " + std::to_string(environment.size()) + " variables");
    launch_done = true;
}

TEST_F(RunApplication, AQuitEndsTheProcessOnlyOnceALaunchOnAWorkerIsDone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(hold_exit_for_the_launch);
            use_for_reports(notes_program());
            set_program_variable("TAVRO_TEST_ENGINE_OPTION", "off");
            const Application* running = nullptr;
            auto app = notes([&running] {
                running->workers->spawn(launch);
                return Result<void>{};
            });
            running = app.get();
            auto recording = backend();
            const auto status = run_application(recording, *app);
            end_process(status ? *status : 1);
        },
        ::testing::ExitedWithCode(0), "^notes: launched with [0-9]+ variables\n$");
}

// The core decides how long a web process may go without answering and hands it to the backend
// with the view; the backend ends the process after it, and the page comes back as after any
// other end, counted with them.
TEST_F(RunApplication, AWebProcessThatStopsAnsweringIsEndedAfterTheCoresLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string ended = "notes: the page's web process did not answer for 10 seconds and "
                              "was ended";
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            auto app = notes();
            auto recording = backend();
            if (!run_application(recording, *app)) {
                report("the run failed");
            }
            // One that answers again just within the limit is left alone.
            recording.web_process_silent(0, 9'999ms);
            report(recording.calls.back());
            recording.web_process_silent(0, 10s);
            report(recording.calls.back());
            recording.web_process_silent(0, 25s);
            recording.web_process_silent(0, 10s);
            report("never written");
        },
        ::testing::ExitedWithCode(3),
        "^notes: close_window main\n" + ended +
            "; loading the page again\nnotes: load_again apphost://localhost\n" + ended +
            "; loading the page again\nnotes: fatal error on thread 'main': " +
            ended.substr(std::string("notes: ").size()) +
            ", and has ended 3 times within 60 seconds; not loading the page again\n$");
}

TEST_F(RunApplication, StopsBeforeTheToolkitWhenTheFoldersCannotBeMade) {
    auto app = notes();
    fake_backend::RecordingBackend recording({(root_ / "file").string(), root_.string()});
    std::ofstream(root_ / "file") << "not a folder";
    const auto status = run_application(recording, *app);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("data folder"), std::string::npos);
    EXPECT_TRUE(recording.calls.empty());
}

// The backend tells why its toolkit did not start; the core words it.
TEST_F(RunApplication, StopsBeforeTheEngineWhenTheToolkitCannotStart) {
    using backend::ToolkitFailure;
    const std::pair<ToolkitFailure, std::string> cases[] = {
        {ToolkitFailure::IdentifierRefused,
         "the application identifier \"com.example.notes\" is not one that the toolkit accepts"},
        {ToolkitFailure::NoDisplay, "cannot open a display: no window system is available"},
        {ToolkitFailure::NoApplication, "cannot create the application \"com.example.notes\""},
    };
    for (const auto& [failure, message] : cases) {
        auto app = notes();
        auto recording = backend();
        recording.toolkit_failure = failure;
        const auto status = run_application(recording, *app);
        ASSERT_FALSE(status) << message;
        EXPECT_EQ(status.error().message, message);
        EXPECT_EQ(recording.calls,
                  (std::vector<std::string>{"prepare_process", "start_toolkit com.example.notes"}));
    }
}

TEST_F(RunApplication, AFailingSetupIsAFailedStartWithTheProgramsPrefixAndStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            auto app = notes([] { return Result<void>(Error{"no notes today"}); });
            auto recording = backend();
            (void)run_application(recording, *app);
        },
        ::testing::ExitedWithCode(3),
        "^notes: fatal error on thread 'main': error while running the application: no notes "
        "today\n$");
}

TEST(Report, EveryLineCarriesThePrefixOnceSet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            report("before");
            use_for_reports(notes_program());
            // A thread that leaves ending the start to another reports in the same form.
            std::thread([] {
                name_this_thread("context");
                report_fatal_error("no value");
            }).join();
            end_with_fatal_error("gave up");
        },
        ::testing::ExitedWithCode(3),
        "^before\nnotes: fatal error on thread 'context': no value\nnotes: fatal error on "
        "thread 'main': gave up\n$");
    EXPECT_EXIT(end_with_fatal_status(), ::testing::ExitedWithCode(EXIT_FAILURE), "^$");
}

} // namespace
} // namespace runtime
