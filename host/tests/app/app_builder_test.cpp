#include "lib/context.hpp"
#include "lib/page_assets.hpp"
#include "runtime/builder.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The start fails with a reason that names the identifier, and before any display is used: no
// display is opened, so reaching that step would fail with another reason.
TEST(AppBuilderRun, RefusesAnIdentifierGLibRejects) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    for (const std::string identifier : {"com.1password.ovami", "ovami", "com..ovami", ""}) {
        auto context = app_lib::build_context(
            std::make_unique<runtime::AssetTable>(app_lib::page_asset_table()));
        ASSERT_TRUE(context.ok()) << context.error().message;
        context->config.identifier = identifier;
        const auto result = runtime::AppBuilder().run(std::move(context).value());
        ASSERT_FALSE(result.ok()) << identifier;
        EXPECT_EQ(result.error().message, "the application identifier \"" + identifier +
                                              "\" is not one that the toolkit accepts");
    }
}

} // namespace
