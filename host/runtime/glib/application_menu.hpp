#pragma once

#include "glib/glib_ptr.hpp"
#include "runtime/menu.hpp"

#include <gio/gio.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::glib {

// The menu bar as GTK's application of either generation takes it: a GMenu model whose entries
// name actions in the application's ("app") or the window's ("win") scope, and their keys in
// GTK's syntax for gtk_application_set_accels_for_action.

// The action the model's action is named by ("app.about", "win.hide"): the names stay the
// model's, so that each entry keeps its own key, whatever the desktop has it run (Hide
// minimizes on Linux). Services and Hide Others have none: GTK has nothing they could run.
[[nodiscard]] std::optional<std::string> action_name(MenuAction action);

// The model's actions that the window itself carries out, each named in the window's scope
// ("win.hide"); the editing actions, also the window's, go to its view.
inline constexpr MenuAction window_actions[] = {MenuAction::Hide, MenuAction::CloseWindow,
                                                MenuAction::Minimize, MenuAction::Zoom,
                                                MenuAction::ToggleFullScreen};

// What the window does itself when a window action runs, as a GAction's handler; nothing for an
// action it does not carry out.
using WindowHandler = void (*)(GSimpleAction*, GVariant*, gpointer);

// Adds to `window` those of window_actions that the desktop shows (desktop_menu_entry), each
// running the handler `handler_for` gives for what it runs there, with `window` as its data.
void add_window_actions(GActionMap* window, WindowHandler (*handler_for)(MenuAction));

// The desktop's key in GTK's syntax ("Ctrl+Shift+Z" → "<Control><Shift>z"); nothing for a key
// that is not one a Linux desktop types (desktop_menu_entry leaves no CmdOrCtrl there).
[[nodiscard]] std::optional<std::string> gtk_accelerator(std::string_view text);

// Every key of each action, by its name: "Close Window" is in two menus, with one key.
using AcceleratorsByAction = std::map<std::string, std::vector<std::string>>;

// The entries of `items` as the desktop shows them (desktop_menu_entry for
// platform_menu_conventions()), their keys added to `accelerators`. GMenu has no separators:
// the entries between two separators form a section, and the menu draws a line between
// sections; a section left empty by entries the desktop drops vanishes.
[[nodiscard]] GObjectPtr<GMenu> build_menu(const std::vector<MenuItem>& items,
                                           AcceleratorsByAction& accelerators);

} // namespace runtime::glib
