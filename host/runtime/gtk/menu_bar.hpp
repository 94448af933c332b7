#pragma once

#include "runtime/menu.hpp"
#include "webkit_api.h"

#include <gtk/gtk.h>

namespace runtime::webkit {

// Makes `bar` the application's menu bar, registers the application's actions "app.about" (the
// About panel with `about`) and "app.quit", and gives every entry its key, as
// backend::Backend::install_menu says. Call once, when the application activates and before its
// windows are made; each window shows the bar itself (its "show-menubar").
void install_menu_bar(GtkApplication* application, const MenuBar& bar, const AboutOptions& about);

// Registers the window actions the menu bar's entries name: closing, minimizing, zooming and
// full screen for `window`, and the editing commands, which act on the focused field of `view`.
void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

} // namespace runtime::webkit
