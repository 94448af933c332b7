/*
 * Holds the application's settings as plain aggregates with defaults, gathered under one root that
 * owns its nested parts by value. AppContext carries that root and is read-only after start-up,
 * and services receive it by const reference through ServiceContext. Nothing here checks a value,
 * so a combination that makes no sense is stored as given. An optional left unset stays distinct
 * from one set to zero, false or empty text.
 */
#pragma once

#include "runtime/url.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// Neither member has a default: `LogicalSize s;` leaves both indeterminate, while `LogicalSize
// s{};` gives 0 by 0.
struct LogicalSize {
    double width;
    double height;
};

enum class TitleBarStyle { Visible };

// One window of the application. Defaults are the shell's own; an application overrides what
// it needs when it builds its configuration.
struct WindowSettings {
    // Capability::windows holds glob patterns for window labels, so a renamed window can fall
    // outside the grants written for its old label.
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "window";
    LogicalSize size{800, 600};
    bool resizable = true;
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    // Set independently of `y`, so a reader has to handle one coordinate without the other.
    std::optional<double> x;
    std::optional<double> y;
    bool center = false;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool shadow = true;
    bool transparent = false;
    std::optional<std::string> background_color;
    std::optional<std::string> theme;
    bool zoom_hotkeys_enabled = false;
    bool drag_drop_enabled = true;
    // Three states: unset, true and false. Testing the optional itself only tells whether a choice
    // was made; an explicit false still tests as present.
    std::optional<bool> devtools;
    std::optional<std::string> user_agent;
    bool incognito = false;
    std::optional<std::string> data_directory;
    std::optional<std::string> proxy_url;
    std::optional<std::string> additional_browser_args;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    bool javascript_disabled = false;
    bool accept_first_mouse = false;
};

struct AssetProtocolSettings {
    bool enabled = false;
    std::vector<std::string> scope;
};

enum class CallPattern { Plain };

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    bool dangerous_disable_csp_modification = false;
    AssetProtocolSettings asset_protocol;
    CallPattern pattern = CallPattern::Plain;
    std::vector<std::string> capabilities;
    // Keys compare by case, so "X-A" and "x-a" are two entries, and one name holds one value.
    std::optional<std::map<std::string, std::string>> headers;
};

struct BuildSettings {
    std::optional<Url> dev_url;
    // Where the page's files were taken from at build time; a folder, so the page is served
    // through the application's own scheme.
    std::string frontend_dist = "../dist";
};

struct BundleSettings {
    std::vector<std::string> icon;
    std::optional<std::string> publisher;
    std::optional<std::string> copyright;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    // Empty by default: the "main" window with its 800 by 600 size exists only once an element is
    // added.
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    bool tray_icon = false;
    bool with_global_api = false;
    BuildSettings build;
    BundleSettings bundle;
    // Through a const AppConfig, operator[] does not compile on this map; `find` also tells a
    // missing key from one that holds JSON null.
    std::map<std::string, nlohmann::json> plugins;
};

} // namespace runtime
