#pragma once

#include "runtime/config.hpp"
#include "runtime/package.hpp"
#include "runtime/program.hpp"
#include "runtime/result.hpp"

namespace app_lib {

inline constexpr const char* product_name = "tavroOVAMI";
// The exit status of a failed start or a fatal error.
inline constexpr int fatal_exit_status = 101;
// From package.json, through the build.
inline constexpr const char* version_text = APP_VERSION;

// The application's compiled-in configuration. Fails only if a compiled-in address is invalid.
[[nodiscard]] runtime::Result<runtime::AppConfig> build_config();

// What the window shell says and does on the program's behalf: its log prefix, the fatal exit
// status, the page's first colour and where followed links go.
[[nodiscard]] runtime::ProgramSettings build_program_settings();

// Facts about the package, with the version parsed from its text.
[[nodiscard]] runtime::Result<runtime::PackageFacts>
build_package_facts(const runtime::AppConfig& config);

} // namespace app_lib
