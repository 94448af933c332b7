// The icon theme's folder a toolkit that names a window's icon reads the program's icons from,
// and the line about a window setting the toolkit cannot carry out.
#include "runtime/backend/backend.hpp"
#include "runtime/backend/window_icons.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder whose files' next write writes nothing and returns 0, as a write to a failing device
// may; null, every write goes through.
std::atomic<const char*> zero_write_folder{nullptr};

bool is_below(int fd, std::string_view folder) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length > 0 &&
           std::string_view(path, static_cast<std::size_t>(length)).starts_with(folder);
}

} // namespace

// This program's own write, which the icon writer calls in place of the C library's: no file
// on a healthy machine writes nothing, so only this can show what the writer does then. Every
// call goes on to the system but the one a test arms.
extern "C" ssize_t write(int fd, const void* bytes, std::size_t count) {
    const char* folder = zero_write_folder.load();
    if (folder != nullptr && count > 0 && is_below(fd, folder)) {
        zero_write_folder = nullptr;
        return 0;
    }
    return ::syscall(SYS_write, fd, bytes, count);
}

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

// An image that cannot take the place of its file is not reported as written, nor is a stamp,
// and the half-written file beside it is removed. A non-empty folder in the file's place stops
// the rename for root too.
TEST_F(IconThemeTest, SaysWhyAFileCannotTakeItsPlace) {
    const std::string stamp = folder_ + "/com.example.notes.stamp";
    struct Case {
        const char* what;
        fs::path in_the_way;
        bool served;
        std::string line;
    };
    const Case cases[] = {
        {"an image", file("2x2"), false,
         "the window has no icon: cannot write " + file("2x2").string() + ": Is a directory\n"},
        {"the stamp", stamp, true,
         "the window icons will be written again at the next start: cannot write " + stamp +
             ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "cache");
        fs::create_directories(c.in_the_way / "held");
        ::testing::internal::CaptureStderr();
        const bool served =
            serve_icon_theme(folder_, "com.example.notes", small_icon, {}, counting_encoder());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(served, c.served);
        EXPECT_TRUE(fs::exists(c.in_the_way / "held"));
        EXPECT_FALSE(fs::exists(c.in_the_way.string() + ".part"));
    }
}

// A write that writes nothing is a failure, not a reason to try again: the next might not come.
TEST_F(IconThemeTest, SaysSoWhenAWriteWritesNothing) {
    const std::string folder = root_.string() + "/";
    zero_write_folder = folder.c_str();
    ::testing::internal::CaptureStderr();
    const bool served =
        serve_icon_theme(folder_, "com.example.notes", small_icon, {}, counting_encoder());
    const std::string lines = ::testing::internal::GetCapturedStderr();
    const bool armed = zero_write_folder.exchange(nullptr) != nullptr;
    ASSERT_FALSE(armed) << "the writer wrote nothing below " << folder;
    EXPECT_FALSE(served);
    EXPECT_EQ(lines, "the window has no icon: cannot write " + file("2x2").string() +
                         ": Input/output error\n");
    EXPECT_FALSE(fs::exists(file("2x2")));
    EXPECT_FALSE(fs::exists(file("2x2").string() + ".part"));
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
