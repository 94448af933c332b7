#pragma once

#include <chrono>
#include <gtk/gtk.h>
#include <string>
#include <webkit/webkit.h>

namespace runtime::gtk4 {

// Loads `address` again in `view` whenever its web process ends and the core says to
// (backend::web_process_ended), for as long as the view lives; ends a web process that has not
// answered for `unanswered_limit`, which then comes back the same way.
void load_again_when_web_process_ends(WebKitWebView* view, std::string address,
                                      std::chrono::milliseconds unanswered_limit);

// Ends the program through display_lost when the connection to `display` breaks, before GDK
// ends it in its own way: on X11 GDK's handler of a broken connection exits with status 1, on
// Wayland GDK exits or aborts when it reads from a compositor that has gone. Called once the
// display is open.
void watch_display(GdkDisplay* display);

} // namespace runtime::gtk4
