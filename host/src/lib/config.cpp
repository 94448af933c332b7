/*
 * Assembles the program's compiled-in settings as plain values: the window and build
 * configuration, what the window shell does on the program's behalf, and the package facts.
 * build_config comes first, because build_package_facts takes its result and reads the product
 * name from it; build_program_settings depends on neither. The dev address and the version text
 * are parsed here, so a malformed one comes back as an error instead of a half-built value.
 */
#include "lib/config.hpp"

#include "shell/open_address.hpp"

namespace app_lib {

namespace {

runtime::WindowSettings main_window() {
    runtime::WindowSettings window;
    // main_capability lists its windows by this label, so renaming it here alone would leave the
    // window outside that capability.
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

runtime::ProgramSettings build_program_settings() {
    namespace shell = services::shell;
    runtime::LinkOpening links{.service = std::string(shell::service_name),
                               .command = std::string(shell::open_command_name),
                               .address_argument = std::string(shell::open_path_argument),
                               .schemes = {}};
    // Copies the schemes from the shell service's list, so a scheme added there reaches followed
    // links without a change here.
    for (const std::string_view scheme : shell::link_schemes) {
        links.schemes.emplace_back(scheme);
    }
    return runtime::ProgramSettings{
        .log_prefix = std::string(product_name) + ": ",
        .fatal_error_status = fatal_exit_status,
        // The page's dark background, its first colour.
        .first_page_colour = "#121212",
        .link_opening = std::move(links),
    };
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
