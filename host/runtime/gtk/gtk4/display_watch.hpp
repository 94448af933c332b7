#pragma once

#include <gtk/gtk.h>

namespace runtime::gtk4 {

// Ends the program through display_lost when the connection to `display` breaks, before GDK
// ends it in its own way: on X11 GDK's handler of a broken connection exits with status 1, on
// Wayland GDK exits or aborts when it reads from a compositor that has gone. Called once the
// display is open.
void end_when_display_lost(GdkDisplay* display);

} // namespace runtime::gtk4
