#pragma once

#include "runtime/config.hpp"
#include "runtime/package.hpp"
#include "runtime/result.hpp"

namespace app_lib {

inline constexpr const char* product_name = "tavroOVAMI";
inline constexpr const char* version_text = "1.5.3";

// The application's compiled-in configuration. Fails only if a compiled-in address is invalid.
[[nodiscard]] runtime::Result<runtime::AppConfig> build_config();

// Facts about the package, with the version parsed from its text.
[[nodiscard]] runtime::Result<runtime::PackageFacts>
build_package_facts(const runtime::AppConfig& config);

} // namespace app_lib
