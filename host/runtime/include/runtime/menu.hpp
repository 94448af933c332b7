#pragma once

#include "runtime/config.hpp"
#include "runtime/package.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// What an entry asks for. Each backend maps these to its platform's own commands; the model
// itself carries no behaviour.
enum class MenuAction {
    About,
    Services,
    Hide,
    HideOthers,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Zoom,
};

// The submenus a platform treats specially (the window list, the help search).
enum class MenuRole { None, Application, Window, Help };

struct MenuItem {
    enum class Kind { Action, Separator, Submenu };

    Kind kind = Kind::Separator;
    // Stored with access-key markers ("Cu&t"); see strip_access_keys and to_mnemonic_label.
    std::string label;
    std::optional<MenuAction> action;
    // Platform-neutral text such as "CmdOrCtrl+Shift+Z"; see parse_accelerator.
    std::optional<std::string> accelerator;
    MenuRole role = MenuRole::None;
    std::vector<MenuItem> children;

    [[nodiscard]] static MenuItem command(std::string label, MenuAction action,
                                          std::optional<std::string> accelerator = std::nullopt);
    [[nodiscard]] static MenuItem separator();
    [[nodiscard]] static MenuItem submenu(std::string label, std::vector<MenuItem> children,
                                          MenuRole role = MenuRole::None);

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuBar {
    std::vector<MenuItem> menus;
};

// The standard application menu, application menu first and "Help" last. `package.name` is the
// name shown in "About …", "Hide …" and "Quit …".
[[nodiscard]] MenuBar build_default_menu(const PackageFacts& package);

// A label for a platform without access keys: each single "&" goes, "&&" becomes "&".
[[nodiscard]] std::string strip_access_keys(std::string_view label);

// A label in mnemonic form ("&Copy" → "_Copy"): "&&" becomes "&" and a literal "_" is doubled
// so that it is shown rather than read as a marker.
[[nodiscard]] std::string to_mnemonic_label(std::string_view label);

// An accelerator text split into its modifiers and its key. `command_or_control` is Command on
// macOS and Control elsewhere, which desktop_menu_entry decides; `control` is always the Control
// key and `command` always macOS's Command key.
struct Accelerator {
    bool command_or_control = false;
    bool command = false;
    bool control = false;
    bool shift = false;
    bool alt = false;
    std::string key;

    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads "Modifier+…+Key" (modifiers CmdOrCtrl, Cmd, Ctrl, Shift, Alt, in any order); nothing
// when the text is not of that form.
[[nodiscard]] std::optional<Accelerator> parse_accelerator(std::string_view text);

// The text parse_accelerator reads back as `accelerator`, its modifiers in the order macOS shows
// them: "Ctrl+Alt+Shift+Cmd+F".
[[nodiscard]] std::string accelerator_text(const Accelerator& accelerator);

// The menu conventions of a desktop. The model follows the macOS menu; the Linux desktops have no
// services menu, hide no application, and take F11 for full screen.
enum class MenuConventions { MacOS, Linux };

// The conventions of the desktops of the platform the program is built for.
[[nodiscard]] MenuConventions platform_menu_conventions();

// What a desktop makes of one entry of the model.
struct DesktopMenuEntry {
    // What choosing the entry does there: the entry's own action, or the nearest the desktop has.
    MenuAction runs = MenuAction::About;
    // The entry's key as that desktop types it, in the model's syntax (see parse_accelerator) but
    // with no CmdOrCtrl left: Cmd on macOS, Ctrl elsewhere. None without one.
    std::optional<std::string> accelerator;

    friend bool operator==(const DesktopMenuEntry&, const DesktopMenuEntry&) = default;
};

// The entry for `action` with the model's key `accelerator`, as a desktop of `conventions`
// carries it out; nothing when that desktop has no counterpart and leaves the entry out. Its
// label, place and the action it names stay the model's.
[[nodiscard]] std::optional<DesktopMenuEntry>
desktop_menu_entry(MenuConventions conventions, MenuAction action,
                   const std::optional<std::string>& accelerator);

// What the About panel is given and how it is shown; fields left empty are not passed on.
struct AboutOptions {
    std::string name;
    std::string version;
    std::optional<std::string> copyright;
    // The picture the panel shows; none leaves it to the system, which takes the application
    // bundle's icon (macOS). Lives as long as the application.
    const IconImage* icon = nullptr;
    // Whether the panel is a dialog of the window it was opened over, which takes no input
    // until the panel closes: the one panel there is, since the menu that opens it cannot be
    // reached meanwhile. Without it, the panel is the system's own single panel (macOS), modal
    // to nothing.
    bool modal = false;

    friend bool operator==(const AboutOptions&, const AboutOptions&) = default;
};

// The About panel as a desktop of `conventions` shows it. macOS fills the panel's picture from
// the bundle and keeps one standard panel for the application; the Linux desktops have neither,
// so there the panel shows `window_icon`, the picture the application's windows carry, and is a
// modal dialog of the window it was opened over, as dialogs are there.
[[nodiscard]] AboutOptions about_options(const PackageFacts& package, const AppConfig& config,
                                         MenuConventions conventions, const IconImage& window_icon);

} // namespace runtime
