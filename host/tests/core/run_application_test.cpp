// The start a backend runs through: what the core asks of it, in which order, and how a start
// that cannot go on ends. The recording backend stands in for a toolkit.
#include "fake_backend.hpp"
#include "notes_app.hpp"
#include "runtime/report.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace runtime {
namespace {

namespace fs = std::filesystem;

class RunApplication : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "run-application-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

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
    recording.loop_status = 5;
    const auto status = run_application(recording, *app);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 5);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"start_toolkit com.example.notes", "start_engine",
                                        "start_view apphost://localhost", "run_loop",
                                        "install_menu Notes", "open_window 0 main"}));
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

TEST_F(RunApplication, StopsBeforeTheToolkitWhenTheFoldersCannotBeMade) {
    auto app = notes();
    fake_backend::RecordingBackend recording({(root_ / "file").string(), root_.string()});
    std::ofstream(root_ / "file") << "not a folder";
    const auto status = run_application(recording, *app);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("data folder"), std::string::npos);
    EXPECT_TRUE(recording.calls.empty());
}

TEST_F(RunApplication, StopsBeforeTheEngineWhenTheToolkitCannotStart) {
    auto app = notes();
    auto recording = backend();
    recording.toolkit_error = Error{"no display", ErrorCode::Unavailable};
    const auto status = run_application(recording, *app);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "no display");
    EXPECT_EQ(recording.calls, std::vector<std::string>{"start_toolkit com.example.notes"});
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
            report("after");
            fail_start("worker", "gave up");
        },
        ::testing::ExitedWithCode(3),
        "^before\nnotes: after\nnotes: fatal error on thread 'worker': gave up\n$");
    EXPECT_EXIT(end_failed_start(), ::testing::ExitedWithCode(EXIT_FAILURE), "^$");
}

} // namespace
} // namespace runtime
