#pragma once

#include "runtime/assets.hpp"
#include "runtime/config.hpp"
#include "runtime/package.hpp"
#include "runtime/permissions.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// Everything the executable has compiled in, built once at start-up, read-only afterwards.
struct AppContext {
    AppConfig config;
    PackageFacts package;
    std::unique_ptr<AssetTable> assets;
    IconImage default_window_icon;
    // The window icon at larger sizes, offered beside the default one.
    std::vector<IconImage> larger_window_icons;
    std::optional<IconImage> app_icon;
    std::unique_ptr<PermissionAuthority> authority;
    std::optional<std::string> global_scripts;
};

} // namespace runtime
