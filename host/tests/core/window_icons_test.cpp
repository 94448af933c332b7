// The icon theme's folder a toolkit that names a window's icon reads the program's icons from,
// and the line about a window setting the toolkit cannot carry out.
#include "runtime/backend/backend.hpp"
#include "runtime/backend/window_icons.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace runtime::backend {
namespace {

namespace fs = std::filesystem;

// Pixels that outlive the images pointing at them.
const std::array<std::uint8_t, 16> small_pixels{1, 2, 3, 255, 4,  5,  6,  255,
                                                7, 8, 9, 255, 10, 11, 12, 255};
const std::array<std::uint8_t, 16> changed_pixels{9, 9, 9, 255, 4,  5,  6,  255,
                                                  7, 8, 9, 255, 10, 11, 12, 255};
const std::vector<std::uint8_t> large_pixels(4 * 4 * 4, 200);

const IconImage small_icon{small_pixels, 2, 2};
const IconImage large_icon{large_pixels, 4, 4};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class IconThemeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "icon-theme-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = (root_ / "cache/icons").string();
    }
    void TearDown() override {
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    // A stand-in for the toolkit's encoder: "png <width>x<height> <first byte>", counted.
    PngEncoder counting_encoder() {
        return [this](const IconImage& image) -> std::optional<std::vector<std::uint8_t>> {
            ++encoded_;
            const std::string text = "png " + std::to_string(image.width) + "x" +
                                     std::to_string(image.height) + " " +
                                     std::to_string(image.rgba[0]);
            return std::vector<std::uint8_t>(text.begin(), text.end());
        };
    }

    fs::path file(const char* size) const {
        return fs::path(folder_) / "hicolor" / size / "apps" / "com.example.notes.png";
    }

    fs::path root_;
    std::string folder_;
    int encoded_ = 0;
};

TEST(IconThemeFolder, IsInTheApplicationsCacheFolder) {
    EXPECT_EQ(icon_theme_folder({"/home/u/.local/share/app", "/home/u/.cache/app"}),
              "/home/u/.cache/app/icons");
}

// Each image where the theme looks for an application's icon of its size, in folders private
// to the user.
TEST_F(IconThemeTest, WritesEachImageWhereTheThemeLooks) {
    const std::array larger{large_icon};
    ASSERT_TRUE(
        serve_icon_theme(folder_, "com.example.notes", small_icon, larger, counting_encoder()));
    EXPECT_EQ(read_file(file("2x2")), "png 2x2 1");
    EXPECT_EQ(read_file(file("4x4")), "png 4x4 200");
    struct stat status {};
    ASSERT_EQ(::stat(file("2x2").parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A start that finds what an earlier one wrote encodes and writes nothing; new images, or a new
// name, are written again, and so is an image someone deleted before the stamp was written.
TEST_F(IconThemeTest, WritesOnlyWhatChanged) {
    const std::array larger{large_icon};
    ASSERT_TRUE(
        serve_icon_theme(folder_, "com.example.notes", small_icon, larger, counting_encoder()));
    EXPECT_EQ(encoded_, 2);
    ASSERT_TRUE(
        serve_icon_theme(folder_, "com.example.notes", small_icon, larger, counting_encoder()));
    EXPECT_EQ(encoded_, 2);

    const IconImage changed{changed_pixels, 2, 2};
    ASSERT_TRUE(
        serve_icon_theme(folder_, "com.example.notes", changed, larger, counting_encoder()));
    EXPECT_EQ(encoded_, 4);
    EXPECT_EQ(read_file(file("2x2")), "png 2x2 9");

    ASSERT_TRUE(
        serve_icon_theme(folder_, "com.example.other", changed, larger, counting_encoder()));
    EXPECT_EQ(encoded_, 6);
}

TEST_F(IconThemeTest, WritesNothingForAnEmptyIcon) {
    EXPECT_FALSE(
        serve_icon_theme(folder_, "com.example.notes", IconImage{}, {}, counting_encoder()));
    EXPECT_EQ(encoded_, 0);
    EXPECT_FALSE(fs::exists(folder_));
}

// The window works without its icon: one line that names the file and says why, no end, and
// the theme is not pointed at a folder that lacks it; the next start tries again.
TEST_F(IconThemeTest, SaysWhyAnIconCannotBeWrittenAndGoesOn) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a folder without write permission";
    }
    fs::create_directories(root_ / "cache");
    fs::permissions(root_ / "cache", fs::perms::owner_read | fs::perms::owner_exec);
    ::testing::internal::CaptureStderr();
    const bool served =
        serve_icon_theme(folder_, "com.example.notes", small_icon, {}, counting_encoder());
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(served);
    EXPECT_EQ(lines, "the window has no icon: cannot write " + file("2x2").string() +
                         ": Permission denied\n");

    fs::permissions(root_ / "cache", fs::perms::owner_all);
    EXPECT_TRUE(serve_icon_theme(folder_, "com.example.notes", small_icon, {}, counting_encoder()));
}

TEST_F(IconThemeTest, SaysSoWhenTheToolkitMakesNoImage) {
    ::testing::internal::CaptureStderr();
    const bool served = serve_icon_theme(folder_, "com.example.notes", small_icon, {},
                                         [](const IconImage&) { return std::nullopt; });
    EXPECT_FALSE(served);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "the window has no icon: cannot write " +
                                                            file("2x2").string() +
                                                            ": the toolkit made no image of it\n");
}

// Each setting named by what the window asks for, with the window's label; one at a time.
TEST(WindowSettingMessage, NamesTheWindowAndTheOneSetting) {
    WindowSettings window;
    window.label = "notes";
    const std::vector<std::pair<WindowSetting, std::string>> cases = {
        {WindowSetting::AlwaysOnTop, "window \"notes\" asks to be kept above the other windows, "
                                     "which this toolkit leaves to the window manager"},
        {WindowSetting::SkipTaskbar, "window \"notes\" asks to be left off the task bar, which "
                                     "this toolkit leaves to the window manager"},
        {WindowSetting::NotFocusable, "window \"notes\" asks never to take the keyboard focus, "
                                      "which this toolkit leaves to the window manager"},
    };
    for (const auto& [setting, message] : cases) {
        EXPECT_EQ(window_setting_message(window, setting), message);
    }
}

TEST(WindowSettingNotCarriedOut, EndsTheStartWithTheLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowSettings window;
    EXPECT_EXIT(window_setting_not_carried_out(window, WindowSetting::SkipTaskbar),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "fatal error on thread 'main': window \"main\" asks to be left off the task bar");
}

} // namespace
} // namespace runtime::backend
