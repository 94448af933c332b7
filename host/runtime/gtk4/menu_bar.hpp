#pragma once

#include "runtime/menu.hpp"

#include <gtk/gtk.h>
#include "webkit_api.h"

namespace runtime::gtk4 {

// The menu bar of `application` from `bar` (a GtkPopoverMenuBar over the model in each of its
// windows), the keys of its entries, and the application's own actions: About, which opens the
// About panel with `about`, and Quit. Each entry runs and gets its key as desktop_menu_entry
// answers for the platform's conventions, or is left out.
void install_menu_bar(GtkApplication* application, const MenuBar& bar, const AboutOptions& about);

// The window's actions that the menu names: closing, minimizing, zooming and full screen on
// `window`, and the editing commands on `view`, its page.
void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

} // namespace runtime::gtk4
