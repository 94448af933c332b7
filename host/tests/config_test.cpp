/*
 * Pins the built configuration to literal values, from the window and security settings to the
 * icons, and checks the package facts parsed from it. The tests share one configuration that is
 * built on first use. The version is written out here, so a new one has to be entered in both the
 * product test and the package test.
 */
#include "lib/config.hpp"

#include <gtest/gtest.h>

namespace {

const runtime::AppConfig& config() {
    static const runtime::AppConfig built = app_lib::build_config().value();
    return built;
}

TEST(AppConfig, NamesTheProductAndItsVersion) {
    EXPECT_EQ(config().product_name, "tavroOVAMI");
    EXPECT_EQ(config().version, "1.5.3");
    EXPECT_EQ(config().identifier, APP_IDENTIFIER);
}

TEST(AppConfig, IdentifierIsThreeLabelsEndingInOvami) {
    const auto& identifier = config().identifier;
    // Counting dots fixes the number of labels: two dots, three labels.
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
    // With no x, no y and no centring, the configuration asks for no particular position.
    EXPECT_FALSE(window.x.has_value());
    EXPECT_FALSE(window.y.has_value());
    EXPECT_FALSE(window.center);
    EXPECT_TRUE(window.closable);
    EXPECT_TRUE(window.minimizable);
    EXPECT_TRUE(window.maximizable);
    EXPECT_TRUE(window.decorations);
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.zoom_hotkeys_enabled);
    EXPECT_FALSE(window.incognito);
    // The setting is optional, and an unset one counts as off, so both unset and false pass.
    EXPECT_FALSE(window.devtools.value_or(false));
    EXPECT_FALSE(window.background_color.has_value());
}

TEST(AppConfig, SecurityAddsNothingToThePage) {
    const auto& security = config().security;
    // The policy must be absent, not merely empty: an optional that holds an empty text would
    // still have a value and fail here.
    EXPECT_FALSE(security.csp.has_value());
    EXPECT_FALSE(security.dev_csp.has_value());
    EXPECT_FALSE(security.freeze_prototype);
    EXPECT_FALSE(security.asset_protocol.enabled);
    EXPECT_TRUE(security.asset_protocol.scope.empty());
    EXPECT_TRUE(security.capabilities.empty());
    EXPECT_FALSE(security.headers.has_value());
    EXPECT_FALSE(config().with_global_api);
    EXPECT_FALSE(config().tray_icon);
    EXPECT_TRUE(config().plugins.empty());
}

TEST(AppConfig, BuildSettingsNameTheDevServerAndThePageFolder) {
    const auto& build = config().build;
    // Asserted first, because the lines below read through the optional.
    ASSERT_TRUE(build.dev_url.has_value());
    EXPECT_EQ(build.dev_url->scheme, "http");
    EXPECT_EQ(build.dev_url->host, "localhost");
    EXPECT_EQ(build.dev_url->port, 5173);
    EXPECT_EQ(build.dev_url->path, "/");
    EXPECT_EQ(build.frontend_dist, "../dist");
}

TEST(AppConfig, ListsTheFiveIconsInOrderAndNoPackagingTexts) {
    const auto& bundle = config().bundle;
    // Vectors compare element by element, so the order and number of the icons count as much as
    // their names.
    EXPECT_EQ(bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.icns",
                                                      "icons/icon.ico"}));
    // The expression turns true as soon as one of the five texts is set.
    EXPECT_FALSE(bundle.publisher || bundle.copyright || bundle.category ||
                 bundle.short_description || bundle.long_description);
}

TEST(PackageFacts, ParseTheVersionText) {
    auto package = app_lib::build_package_facts(config());
    ASSERT_TRUE(package.ok());
    EXPECT_EQ(package->name, "tavroOVAMI");
    // "1.5.3" splits into the numbers 1, 5 and 3, and to_string() must join them into the same
    // text again.
    EXPECT_EQ(package->version, (runtime::SemVer{1, 5, 3, "", ""}));
    EXPECT_EQ(package->version.to_string(), "1.5.3");
    EXPECT_EQ(package->authors, "you");
    EXPECT_EQ(package->crate_name, "app");
}

} // namespace
