#pragma once

#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// Loads `address` again in `view` whenever its web process ends and the core says to
// (backend::web_process_ended), for as long as the view lives.
void load_again_when_web_process_ends(WebKitWebView* view, std::string address);

// Ends the program through backend::display_lost as soon as the connection to `display` breaks,
// before GDK ends it on its own.
void end_when_display_lost(GdkDisplay* display);

} // namespace runtime::gtk
