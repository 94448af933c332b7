#pragma once

#include <gtk/gtk.h>

namespace runtime::gtk {

// Ends the program through backend::display_lost as soon as the connection to `display` breaks,
// before GDK ends it in its own way (display_watch.cpp says how each does). Called once the
// display is open.
void end_when_display_lost(GdkDisplay* display);

} // namespace runtime::gtk
