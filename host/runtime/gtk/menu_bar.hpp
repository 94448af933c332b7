#pragma once

#include "runtime/menu.hpp"

#include <gtk/gtk.h>
#include "webkit_api.h"

namespace runtime::gtk {

// Makes `bar` the application's menu bar, registers the application actions "app.about" and
// "app.quit" and sets every entry's key. Call once, when the application activates and before
// its windows are created. The window shows the bar itself (its "show-menubar").
void install_menu_bar(GtkApplication* app, const MenuBar& bar, const AboutOptions& about);

// Registers the window actions the menu bar's entries name: closing, minimizing, zooming and
// full screen for `window`, and the editing commands, which act on the focused field of `view`.
void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

} // namespace runtime::gtk
