// The one check every icon image passes before a toolkit makes anything of it, and what the icon
// theme's folder does with an image that fails it.
#include "runtime/backend/window_icons.hpp"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace runtime::backend {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> pixels(64, 200);

// Four bytes a pixel, row after row: a size fits only the pixel count it names, whichever way
// the same count is laid out.
TEST(PixelsFit, OnlyWhenTheSizeNamesEveryByte) {
    struct Case {
        const char* what;
        std::size_t bytes;
        std::uint32_t width;
        std::uint32_t height;
        bool fits;
    };
    const Case cases[] = {
        {"2x2 of 16 bytes", 16, 2, 2, true},
        {"1x4 of the same 16", 16, 1, 4, true},
        {"4x1 of the same 16", 16, 4, 1, true},
        {"one byte short", 15, 2, 2, false},
        {"one pixel more", 20, 2, 2, false},
        {"a row short", 8, 2, 2, false},
        {"no width", 16, 0, 2, false},
        {"no height", 16, 2, 0, false},
        {"empty", 0, 0, 0, false},
        {"pixels missing altogether", 0, 2, 2, false},
        // Multiplied out in 64 bits, 2^31 rows of 2^31 pixels wrap round to no bytes at all.
        {"a size that wraps round", 0, 1u << 31, 1u << 31, false},
        {"a row wider than a toolkit's size", 64, 1u << 30, 1, false},
    };
    for (const Case& c : cases) {
        const IconImage image{std::span(pixels).first(c.bytes), c.width, c.height};
        EXPECT_EQ(pixels_fit(image), c.fits) << c.what;
    }
}

class MisfitIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "icon-image-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = (root_ / "icons").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    // Serves the theme with an encoder that makes something of any image, as a toolkit that
    // reads past the pixels would; returns the lines reported.
    std::string serve(const IconImage& icon, std::span<const IconImage> larger) {
        ::testing::internal::CaptureStderr();
        served_ =
            serve_icon_theme(folder_, "com.example.notes", icon, larger, [this](const IconImage&) {
                ++encoded_;
                return std::vector<std::uint8_t>{'p', 'n', 'g'};
            });
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path root_;
    std::string folder_;
    bool served_ = true;
    int encoded_ = 0;
};

// An image whose pixels do not fit its size is said to be one, not one the toolkit could not
// make, and no image of the icon is written: the theme is not pointed at a folder that lacks one.
TEST_F(MisfitIconTest, IsReportedAsSuchAndNothingIsWritten) {
    const IconImage fits{std::span(pixels).first(16), 2, 2};
    const IconImage short_of_pixels{std::span(pixels).first(12), 2, 2};
    const IconImage larger_too_many{std::span(pixels), 2, 2};

    EXPECT_EQ(serve(short_of_pixels, {}), "the window has no icon: its 2x2 image holds 12 bytes "
                                          "of pixels, which do not fit\n");
    EXPECT_FALSE(served_);

    const std::array larger{larger_too_many};
    EXPECT_EQ(serve(fits, larger), "the window has no icon: its 2x2 image holds 64 bytes of "
                                   "pixels, which do not fit\n");
    EXPECT_FALSE(served_);

    EXPECT_EQ(encoded_, 0);
    EXPECT_FALSE(fs::exists(folder_));
}

} // namespace
} // namespace runtime::backend
