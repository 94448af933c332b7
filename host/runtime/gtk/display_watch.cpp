#include "display_watch.hpp"

#include "glib/connection_watch.hpp"
#include "runtime/backend/faults.hpp"

#include <X11/Xlib.h>
#include <string>
#include <wayland-client.h>
// GDK 4 keeps each display backend's header in a folder of its own.
#if GTK_MAJOR_VERSION >= 4
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#else
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#endif

namespace runtime::gtk {

namespace {

// Neither GDK 3 (3.24) nor GDK 4 (4.8) tells the program of a broken connection to the display
// (GDK 3's GdkDisplay::closed is only emitted when the program closes a display itself, never
// with its error flag set); each ends the process itself. On X11, its Xlib I/O error handler
// ends the process with status 1 and no word (GDK 3 reports the loss at debug level only), from
// whichever call first meets the dead connection, often one that draws; on Wayland, its event
// source ends it with status 1 when it flushes to or reads from a compositor that has gone, or
// stops it with g_error when it polls a hung-up socket. The program gets there first in the way
// each allows:
// - on X11 only Xlib's own I/O error handler is reached from every call, so the program puts
//   its handler in the place GDK's held;
// - on Wayland, where a failed request only returns an error and only GDK's event source ends
//   the process, a main-loop source of the program's own watches the connection's socket at a
//   priority above every other source: a source of higher priority that is ready keeps the
//   others from being prepared, checked and dispatched in that round, so GDK's event source
//   never flushes to the dead connection or reads from it.

// Where the program's lines name the display; set once, before a handler can run.
std::string& display_name() {
    static std::string name;
    return name;
}

int on_x11_io_error(Display*) {
    backend::display_lost(display_name());
}

} // namespace

void end_when_display_lost(GdkDisplay* display) {
    if (display == nullptr) {
        return;
    }
    const char* name = gdk_display_get_name(display);
    display_name() = name != nullptr ? name : "";
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(on_x11_io_error);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        glib::end_when_connection_closes(
            wl_display_get_fd(gdk_wayland_display_get_wl_display(display)), display_name());
    }
}

} // namespace runtime::gtk
