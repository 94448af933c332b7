#include "platform.hpp"
#include "runtime/menu.hpp"

namespace runtime {

namespace {

// The model's key as a desktop of `conventions` types it: CmdOrCtrl becomes Command on macOS and
// Control elsewhere. A text that is no key stays as it is, for the backend to leave out.
std::optional<std::string> desktop_keys(MenuConventions conventions,
                                        const std::optional<std::string>& accelerator) {
    if (!accelerator) {
        return std::nullopt;
    }
    auto keys = parse_accelerator(*accelerator);
    if (!keys || !keys->command_or_control) {
        return accelerator;
    }
    keys->command_or_control = false;
    (conventions == MenuConventions::MacOS ? keys->command : keys->control) = true;
    return accelerator_text(*keys);
}

} // namespace

MenuConventions platform_menu_conventions() {
    return platform::name() == "macOS" ? MenuConventions::MacOS : MenuConventions::Linux;
}

std::optional<DesktopMenuEntry> desktop_menu_entry(MenuConventions conventions, MenuAction action,
                                                   const std::optional<std::string>& accelerator) {
    DesktopMenuEntry entry{action, desktop_keys(conventions, accelerator)};
    if (conventions == MenuConventions::MacOS) {
        return entry;
    }
    switch (action) {
    case MenuAction::Services:
        // No Linux desktop has a menu of system services.
        return std::nullopt;
    case MenuAction::HideOthers:
        // No desktop there lets an application hide the others.
        return std::nullopt;
    case MenuAction::Hide:
        // Hiding an application is no notion there either; the nearest is minimizing its window.
        // The entry keeps its own key.
        entry.runs = MenuAction::Minimize;
        return entry;
    case MenuAction::ToggleFullScreen:
        // macOS takes Control+Command+F, which has no twin there; applications use F11.
        entry.accelerator = "F11";
        return entry;
    default:
        return entry;
    }
}

} // namespace runtime
