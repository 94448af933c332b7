#include "lib/config.hpp"

namespace app_lib {

namespace {

runtime::WindowSettings main_window() {
    runtime::WindowSettings window;
    window.label = "main";
    window.url = "index.html";
    window.title = product_name;
    window.size = {500, 480};
    window.resizable = false;
    return window;
}

} // namespace

runtime::Result<runtime::AppConfig> build_config() {
    runtime::AppConfig config;
    config.product_name = product_name;
    config.version = version_text;
    // Both are build settings, so a packager changes them in one place.
    config.identifier = APP_IDENTIFIER;
    config.windows.push_back(main_window());

    auto dev_url = runtime::parse_url("http://localhost:5173/");
    if (!dev_url) {
        return dev_url.error();
    }
    config.build.dev_url = std::move(dev_url.value());
    config.build.frontend_dist = "../dist";

    config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                          "icons/icon.icns", "icons/icon.ico"};
    return config;
}

runtime::Result<runtime::PackageFacts> build_package_facts(const runtime::AppConfig& config) {
    auto version = runtime::parse_semver(version_text);
    if (!version) {
        return version.error();
    }
    return runtime::PackageFacts{
        .name = config.product_name,
        .version = std::move(version.value()),
        .authors = "you",
        .description = "A desktop application",
        .crate_name = "app",
    };
}

} // namespace app_lib
