/*
 * Checks the configuration compiled into the program and the package facts derived from it. The
 * tests read one shared configuration and compare its version and identifier with the build's own
 * macros, so a new version number needs no edit here.
 */
#include "lib/config.hpp"

#include <gtest/gtest.h>

namespace {

// The static is built on the first call and the same object is returned from then on.
const runtime::AppConfig& config() {
    static const runtime::AppConfig built = app_lib::build_config().value();
    return built;
}

TEST(AppConfig, NamesTheProductAndItsVersion) {
    EXPECT_EQ(config().product_name, "tavroOVAMI");
    EXPECT_EQ(config().version, APP_VERSION);
    EXPECT_EQ(config().identifier, APP_IDENTIFIER);
}

TEST(AppConfig, IdentifierIsThreeLabelsEndingInOvami) {
    const auto& identifier = config().identifier;
    // Two dots separate three labels, as in "a.b.ovami".
    EXPECT_EQ(std::count(identifier.begin(), identifier.end(), '.'), 2);
    EXPECT_TRUE(identifier.ends_with(".ovami"));
}

TEST(AppConfig, HasExactlyTheMainWindowAtItsFixedSize) {
    ASSERT_EQ(config().windows.size(), 1u);
    const auto& window = config().windows.front();
    EXPECT_EQ(window.label, "main");
    EXPECT_TRUE(window.create);
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.title, "tavroOVAMI");
    EXPECT_EQ(window.size.width, 500);
    EXPECT_EQ(window.size.height, 480);
    EXPECT_FALSE(window.resizable);
    EXPECT_TRUE(window.closable);
    EXPECT_TRUE(window.decorations);
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.background_color.has_value());
}

// No service setting: the open service works with its default pattern.
TEST(AppConfig, SetsNoServiceSettings) {
    EXPECT_TRUE(config().plugins.empty());
}

TEST(PackageFacts, ParseTheVersionText) {
    // The facts come back as a result, so success is asserted before anything is read through it.
    auto package = app_lib::build_package_facts(config());
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package->name, "tavroOVAMI");
    // The build's own reading of the same text.
    EXPECT_EQ(package->version,
              (runtime::SemVer{APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_PATCH, "", ""}));
    EXPECT_EQ(package->version.to_string(), APP_VERSION);
}

} // namespace
