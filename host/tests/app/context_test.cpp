/*
 * Tests how the application context is put together, directly and on its own thread, as well as
 * the compiled-in window icon and a start without a display. Each context gets a table of its own,
 * because the builders take ownership of it. The death tests run the failing code in a child
 * process and check its exit status together with its error output.
 */
#include "lib/config.hpp"
#include "lib/context.hpp"
#include "lib/page_assets.hpp"
#include "lib/run.hpp"
#include "lib/window_icon.hpp"
#include "runtime/report.hpp"
#include "source_dir.hpp"

#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>

namespace {

// Makes a new table on each call, since building a context uses up the pointer.
std::unique_ptr<runtime::AssetTable> shipped_assets() {
    return std::make_unique<runtime::AssetTable>(app_lib::page_asset_table());
}

TEST(BuildContext, CarriesEverythingCompiledIn) {
    auto context = app_lib::build_context(shipped_assets());
    ASSERT_TRUE(context.ok()) << context.error().message;
    EXPECT_EQ(context->config.product_name, "tavroOVAMI");
    EXPECT_EQ(context->package.version.to_string(), APP_VERSION);
    ASSERT_NE(context->assets, nullptr);
    EXPECT_NE(context->assets->find("/index.html"), nullptr);
    ASSERT_NE(context->authority, nullptr);
    EXPECT_FALSE(context->app_icon.has_value());
    EXPECT_FALSE(context->global_scripts.has_value());
    EXPECT_EQ(context->default_window_icon.width, 32u);
}

TEST(BuildContextOnThread, RunsOnANamedThreadWithAnEightMebibyteStack) {
    std::string thread_name;
    std::size_t stack_size = 0;
    // The callback writes to this test's locals by reference. That works because the call hands
    // back the finished context, so the callback has ended before the locals are read.
    auto context = app_lib::build_context_on_thread(
        [&](std::unique_ptr<runtime::AssetTable> assets) {
            // A Linux thread name has at most 15 characters and a terminating null, so 16 bytes
            // hold any of them.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            thread_name = name;
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stack_size);
            pthread_attr_destroy(&attributes);
            return app_lib::build_context(std::move(assets));
        },
        shipped_assets());
    EXPECT_EQ(thread_name, app_lib::context_thread_name);
    EXPECT_GE(stack_size, 8u * 1024 * 1024);
    EXPECT_EQ(context.config.windows.size(), 1u);
}

TEST(BuildContextOnThreadDeathTest, AFailedBuildEndsTheProcessWithStatus101) {
    // This style starts the test binary afresh for the child instead of only forking, so threads
    // already present in the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto failing =
        [](std::unique_ptr<runtime::AssetTable>) -> runtime::Result<runtime::AppContext> {
        // The pattern below is anchored at both ends, so the child must write exactly two lines:
        // this reason with the thread's name, then the failure of the whole step.
        return runtime::Error{"a compiled-in value failed to parse"};
    };
    // As at start: the program's settings for reports first, then the context.
    EXPECT_EXIT(
        {
            runtime::use_for_reports(app_lib::build_program_settings());
            (void)app_lib::build_context_on_thread(failing, shipped_assets());
        },
        testing::ExitedWithCode(101),
        "^tavroOVAMI: fatal error on thread 'gen-app-context': a compiled-in value failed to "
        "parse\ntavroOVAMI: creating the generated application context failed with a fatal "
        "error\n$");
}

TEST(DefaultWindowIcon, HoldsTheDecodedPixelsOfTheSmallIcon) {
    const auto icon = app_lib::default_window_icon();
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    // 32 * 32 pixels of 4 bytes each make 4096.
    ASSERT_EQ(icon.rgba.size(), 4096u);

    GError* error = nullptr;
    const auto file = test_support::source_dir() / "host/icons/32x32.png";
    GdkPixbuf* png = gdk_pixbuf_new_from_file(file.c_str(), &error);
    ASSERT_NE(png, nullptr) << error->message;
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png));
    const int stride = gdk_pixbuf_get_rowstride(png);
    const guint8* pixels = gdk_pixbuf_read_pixels(png);
    // A pixbuf may pad its rows, so they are compared one at a time: rows of the icon lie 32 * 4 =
    // 128 bytes apart, those of the decoded file stride bytes.
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(std::memcmp(icon.rgba.data() + row * 128, pixels + row * stride, 128), 0)
            << "row " << row;
    }
    g_object_unref(png);
}

TEST(DefaultWindowIcon, IsReferencedNotCopied) {
    EXPECT_EQ(app_lib::default_window_icon().rgba.data(),
              app_lib::default_window_icon().rgba.data());
}

} // namespace

namespace {

TEST(RunDeathTest, WithoutADisplayEndsWithStatus101AndSaysWhatFailed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variables are unset inside the child only, so the parent keeps its display. The pattern
    // has no anchors and leaves room for text before and after it.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            app_lib::run();
        },
        testing::ExitedWithCode(101), "error while running the application: cannot open a display");
}

} // namespace
