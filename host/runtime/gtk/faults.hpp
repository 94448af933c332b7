#pragma once

#include <chrono>
#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// Loads `address` again in `view` whenever its web process ends and the core says to
// (backend::web_process_ended), for as long as the view lives; ends a web process that has not
// answered for `unanswered_limit`, which then comes back the same way.
void load_again_when_web_process_ends(WebKitWebView* view, std::string address,
                                      std::chrono::milliseconds unanswered_limit);

// Ends the program through backend::display_lost as soon as the connection to `display` breaks,
// before GDK ends it on its own.
void end_when_display_lost(GdkDisplay* display);

} // namespace runtime::gtk
