#include "display_watch.hpp"

#include "glib/connection_watch.hpp"
#include "runtime/backend/faults.hpp"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace runtime::gtk {

namespace {

// GDK 3 (3.24) tells no one of a broken connection to the display: GdkDisplay::closed is only
// emitted when the program closes a display itself, never with its error flag set. On X11, its
// Xlib I/O error handler ends the process with status 1 and no word, from whichever call first
// meets the dead connection, often one that draws; on Wayland, its event source stops the
// process with g_error when it polls a hung-up socket, or ends it with status 1 when a flush
// fails. The program gets there first in the way each allows:
// - on X11 only Xlib's own I/O error handler is reached from every call, so the program puts
//   its handler in the place GDK's held (GDK's only reported the loss at debug level and left);
// - on Wayland, where a failed request only returns an error and only GDK's event source ends
//   the process, a main-loop source of its own watches the connection's socket: it runs before
//   every other source, so it sees the hang-up before GDK's event source flushes to the dead
//   connection or reads from it.

// Where the program's lines name the display; set once, before the handler can run.
gchar* x11_display_name = nullptr;

int on_x11_io_error(Display*) {
    backend::display_lost(x11_display_name != nullptr ? x11_display_name : "");
}

} // namespace

void end_when_display_lost(GdkDisplay* display) {
    if (display == nullptr) {
        return;
    }
    if (GDK_IS_X11_DISPLAY(display)) {
        x11_display_name = g_strdup(gdk_display_get_name(display));
        XSetIOErrorHandler(on_x11_io_error);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        const char* name = gdk_display_get_name(display);
        glib::end_when_connection_closes(
            wl_display_get_fd(gdk_wayland_display_get_wl_display(display)),
            name != nullptr ? name : "");
    }
}

} // namespace runtime::gtk
