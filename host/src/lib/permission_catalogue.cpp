/*
 * Turns lists of command names into permission manifests and resolves the main window's grants
 * against them. manifest() makes an allow and a deny rule for each command and a default group
 * naming some of the allow rules; permission_catalogue() files the manifests under keys such as
 * "core:window". main_capability() then names what the window gets, as key, colon and rule or
 * group, and build_permission_authority() resolves it and hands over catalogue and grants
 * together. The links are plain text, from "core:default" to "core:window:default" to
 * "allow-title" to "title", so the spellings must agree at every step.
 */
#include "lib/permission_catalogue.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace app_lib {

namespace {

using runtime::PermissionGroup;
using runtime::PermissionRule;
using runtime::ServiceManifest;
using Names = std::span<const std::string_view>;

// The array length is part of the type. A list longer than 14 fails to compile, but a shorter one
// compiles with empty names at the end, and manifest() would make a rule called "allow-" from one,
// so change the number together with the list. The same holds for the arrays below.
constexpr std::array<std::string_view, 14> app_commands = {"app_hide",
                                                           "app_show",
                                                           "bundle_type",
                                                           "default_window_icon",
                                                           "fetch_data_store_identifiers",
                                                           "identifier",
                                                           "name",
                                                           "register_listener",
                                                           "remove_data_store",
                                                           "remove_listener",
                                                           "set_app_theme",
                                                           "set_dock_visibility",
                                                           "host_version",
                                                           "version"};
// Half of the 14 commands. The others, such as app_hide and remove_data_store, have rules but stay
// outside the default group, so "core:default" does not reach them. Each name here must also stand
// in app_commands, or the group would name a rule that manifest() never made.
constexpr std::array<std::string_view, 7> app_defaults = {
    "version",           "name",           "host_version", "identifier", "bundle_type",
    "register_listener", "remove_listener"};

// Serves both as the command list and as the defaults, so a name added here joins "core:default"
// and with it the main window's grants, with no second list to edit.
constexpr std::array<std::string_view, 4> event_commands = {"emit", "emit_to", "listen",
                                                            "unlisten"};

// The name "new" also occurs in the menu and tray lists. All three rules are called "allow-new",
// and only the manifest key, such as "core:image", tells them apart.
constexpr std::array<std::string_view, 5> image_commands = {"from_bytes", "from_path", "new",
                                                            "rgba", "size"};

constexpr std::array<std::string_view, 22> menu_commands = {"append",
                                                            "create_default",
                                                            "get",
                                                            "insert",
                                                            "is_checked",
                                                            "is_enabled",
                                                            "items",
                                                            "new",
                                                            "popup",
                                                            "prepend",
                                                            "remove",
                                                            "remove_at",
                                                            "set_accelerator",
                                                            "set_as_app_menu",
                                                            "set_as_help_menu_for_nsapp",
                                                            "set_as_window_menu",
                                                            "set_as_windows_menu_for_nsapp",
                                                            "set_checked",
                                                            "set_enabled",
                                                            "set_icon",
                                                            "set_text",
                                                            "text"};

constexpr std::array<std::string_view, 8> path_commands = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};

// "close" is also a window command. This one is in its manifest's default group and the window's
// is not, so "core:default" includes the first and leaves out the second.
constexpr std::array<std::string_view, 1> resources_commands = {"close"};

constexpr std::array<std::string_view, 11> tray_commands = {"get_by_id",
                                                            "new",
                                                            "remove_by_id",
                                                            "set_icon",
                                                            "set_icon_as_template",
                                                            "set_menu",
                                                            "set_show_menu_on_left_click",
                                                            "set_temp_dir_path",
                                                            "set_title",
                                                            "set_tooltip",
                                                            "set_visible"};

// Eighteen commands, of which webview_defaults takes four. The other 14, among them create_webview
// and webview_close, need their own allow rule named in a capability, for example
// "core:webview:allow-print".
constexpr std::array<std::string_view, 18> webview_commands = {"clear_all_browsing_data",
                                                               "create_webview",
                                                               "create_webview_window",
                                                               "get_all_webviews",
                                                               "internal_toggle_devtools",
                                                               "print",
                                                               "reparent",
                                                               "set_webview_auto_resize",
                                                               "set_webview_background_color",
                                                               "set_webview_focus",
                                                               "set_webview_position",
                                                               "set_webview_size",
                                                               "set_webview_zoom",
                                                               "webview_close",
                                                               "webview_hide",
                                                               "webview_position",
                                                               "webview_show",
                                                               "webview_size"};
// internal_toggle_devtools is the one name here that does not read as a query; the main window's
// grants include it through "core:webview:default".
constexpr std::array<std::string_view, 4> webview_defaults = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"};

constexpr std::array<std::string_view, 76> window_commands = {"available_monitors",
                                                              "center",
                                                              "close",
                                                              "create",
                                                              "current_monitor",
                                                              "cursor_position",
                                                              "destroy",
                                                              "get_all_windows",
                                                              "hide",
                                                              "inner_position",
                                                              "inner_size",
                                                              "internal_toggle_maximize",
                                                              "is_always_on_top",
                                                              "is_closable",
                                                              "is_decorated",
                                                              "is_enabled",
                                                              "is_focused",
                                                              "is_fullscreen",
                                                              "is_maximizable",
                                                              "is_maximized",
                                                              "is_minimizable",
                                                              "is_minimized",
                                                              "is_resizable",
                                                              "is_visible",
                                                              "maximize",
                                                              "minimize",
                                                              "monitor_from_point",
                                                              "outer_position",
                                                              "outer_size",
                                                              "primary_monitor",
                                                              "request_user_attention",
                                                              "scale_factor",
                                                              "set_always_on_bottom",
                                                              "set_always_on_top",
                                                              "set_background_color",
                                                              "set_badge_count",
                                                              "set_badge_label",
                                                              "set_closable",
                                                              "set_content_protected",
                                                              "set_cursor_grab",
                                                              "set_cursor_icon",
                                                              "set_cursor_position",
                                                              "set_cursor_visible",
                                                              "set_decorations",
                                                              "set_effects",
                                                              "set_enabled",
                                                              "set_focus",
                                                              "set_focusable",
                                                              "set_fullscreen",
                                                              "set_icon",
                                                              "set_ignore_cursor_events",
                                                              "set_max_size",
                                                              "set_maximizable",
                                                              "set_min_size",
                                                              "set_minimizable",
                                                              "set_overlay_icon",
                                                              "set_position",
                                                              "set_progress_bar",
                                                              "set_resizable",
                                                              "set_shadow",
                                                              "set_simple_fullscreen",
                                                              "set_size",
                                                              "set_size_constraints",
                                                              "set_skip_taskbar",
                                                              "set_theme",
                                                              "set_title",
                                                              "set_title_bar_style",
                                                              "set_visible_on_all_workspaces",
                                                              "show",
                                                              "start_dragging",
                                                              "start_resize_dragging",
                                                              "theme",
                                                              "title",
                                                              "toggle_maximize",
                                                              "unmaximize",
                                                              "unminimize"};
// These are queries about windows, monitors and the cursor, apart from internal_toggle_maximize.
// Commands such as set_title, close or start_dragging are left out, so a page that needs one must
// have it added to main_capability, as "core:window:allow-set-title" for the first.
// internal_toggle_maximize is a default while toggle_maximize is not: the two have separate rules,
// and naming one does not bring in the other.
constexpr std::array<std::string_view, 26> window_defaults = {"available_monitors",
                                                              "current_monitor",
                                                              "cursor_position",
                                                              "get_all_windows",
                                                              "inner_position",
                                                              "inner_size",
                                                              "internal_toggle_maximize",
                                                              "is_always_on_top",
                                                              "is_closable",
                                                              "is_decorated",
                                                              "is_enabled",
                                                              "is_focused",
                                                              "is_fullscreen",
                                                              "is_maximizable",
                                                              "is_maximized",
                                                              "is_minimizable",
                                                              "is_minimized",
                                                              "is_resizable",
                                                              "is_visible",
                                                              "monitor_from_point",
                                                              "outer_position",
                                                              "outer_size",
                                                              "primary_monitor",
                                                              "scale_factor",
                                                              "theme",
                                                              "title"};

// No core group refers to "log" and main_capability does not name it, so these rules are in the
// catalogue without being granted to the main window.
constexpr std::array<std::string_view, 1> log_commands = {"log"};

// ShellService::handle answers "open" and returns false for the other four, so granting one of
// those would not make it work.
constexpr std::array<std::string_view, 5> shell_commands = {"execute", "kill", "open", "spawn",
                                                            "stdin_write"};
// main_capability names "shell:allow-open" itself, not "shell:default", so adding a command here
// does not widen the main window's grants.
constexpr std::array<std::string_view, 1> shell_defaults = {"open"};

// The "core" manifest offers no command; its default group gathers the others' defaults.
constexpr std::array<std::string_view, 9> core_default_members = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default"};

// "set_as_app_menu" → "set-as-app-menu".
std::string hyphenated(std::string_view command) {
    // A string_view cannot be written through, so the change is made on a copy; a name without
    // underscores, such as "emit", comes back as it was.
    std::string text(command);
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

std::string allow_id(std::string_view command) {
    // Used for the rules as well as for the group members, which keeps both spellings equal:
    // "emit_to" gives "allow-emit-to" in either place. A member spelled otherwise would match no
    // rule.
    return "allow-" + hyphenated(command);
}

// Works in two passes: the first makes the rules for every command, the second fills the default
// group with identifiers only. With the four event commands as both arguments the result is eight
// rules and four members. Empty defaults leave a default group with no members. The caller must
// pass defaults that also stand in commands, since the second pass does not look them up.
ServiceManifest manifest(Names commands, Names defaults) {
    ServiceManifest manifest;
    manifest.default_group.identifier = "default";
    for (const std::string_view command : commands) {
        PermissionRule allow;
        allow.identifier = allow_id(command);
        // The identifier is hyphenated but the command keeps its underscores, since it has to
        // equal the name used in the call: "allow-is-visible" allows "is_visible".
        allow.allowed_commands = {std::string(command)};
        // emplace takes references, and the entry's key is built before its value, so the
        // identifier is copied before the move empties the rule.
        manifest.rules.emplace(allow.identifier, std::move(allow));

        PermissionRule deny;
        deny.identifier = "deny-" + hyphenated(command);
        // A deny rule fills a different field from an allow rule, so the two differ in more than
        // their prefix. No default group made here contains a deny rule; a capability has to name
        // it.
        deny.denied_commands = {std::string(command)};
        manifest.rules.emplace(deny.identifier, std::move(deny));
    }
    for (const std::string_view command : defaults) {
        // Only the bare identifier is stored, without the manifest key, whereas the members of the
        // core group carry theirs, because they point into other manifests.
        manifest.default_group.members.push_back(allow_id(command));
    }
    return manifest;
}

ServiceManifest manifest_allowing_all(Names commands) {
    return manifest(commands, commands);
}

} // namespace

runtime::PermissionCatalogue permission_catalogue() {
    ServiceManifest core;
    // Filled by hand because manifest() turns every default into an "allow-" identifier, and this
    // group's members are whole group names instead.
    core.default_group.identifier = "default";
    // Together the nine groups hold 88 commands: 7 app, 4 event, 5 image, 22 menu, 8 path, 1
    // resources, 11 tray, 4 webview and 26 window. Each member must equal a key given below plus
    // ":default", and a new core manifest is not part of "core:default" until it is added to
    // core_default_members.
    core.default_group.members.assign(core_default_members.begin(), core_default_members.end());

    runtime::PermissionCatalogue catalogue;
    catalogue.emplace("core", std::move(core));
    catalogue.emplace("core:app", manifest(app_commands, app_defaults));
    catalogue.emplace("core:event", manifest_allowing_all(event_commands));
    catalogue.emplace("core:image", manifest_allowing_all(image_commands));
    catalogue.emplace("core:menu", manifest_allowing_all(menu_commands));
    catalogue.emplace("core:path", manifest_allowing_all(path_commands));
    catalogue.emplace("core:resources", manifest_allowing_all(resources_commands));
    catalogue.emplace("core:tray", manifest_allowing_all(tray_commands));
    catalogue.emplace("core:webview", manifest(webview_commands, webview_defaults));
    catalogue.emplace("core:window", manifest(window_commands, window_defaults));
    catalogue.emplace("log", manifest_allowing_all(log_commands));
    catalogue.emplace("shell", manifest(shell_commands, shell_defaults));
    return catalogue;
}

runtime::Capability main_capability() {
    runtime::Capability capability;
    capability.identifier = "main-window";
    capability.local = true;
    // Must equal the label set by main_window() in config.cpp; a second window would need its
    // label here or a capability of its own.
    capability.windows = {"main"};
    // With the 88 commands behind "core:default", the one shell rule makes 89 allowed commands. A
    // further permission is added here by its full text, manifest key included.
    capability.permissions = {"core:default", "shell:allow-open"};
    return capability;
}

runtime::Result<std::unique_ptr<runtime::PermissionAuthority>> build_permission_authority() {
    runtime::PermissionCatalogue catalogue = permission_catalogue();
    // The length is fixed at one, so a second capability needs the number raised along with the
    // entry.
    const std::array<runtime::Capability, 1> capabilities = {main_capability()};
    // Resolving reads the catalogue, so it has to happen before the move below gives the catalogue
    // away. A failure returns here and build_context passes it on, so the program does not start
    // with partial grants.
    auto grants = runtime::resolve_capabilities(catalogue, capabilities);
    if (!grants) {
        return grants.error();
    }
    return std::make_unique<runtime::PermissionAuthority>(std::move(catalogue),
                                                          std::move(grants).value());
}

} // namespace app_lib
