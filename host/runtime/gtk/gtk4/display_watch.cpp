#include "display_watch.hpp"

#include "glib/connection_watch.hpp"
#include "runtime/backend/faults.hpp"

#include <X11/Xlib.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <string>
#include <wayland-client.h>

namespace runtime::gtk4 {

namespace {

// GDK 4 (4.8) ends the process itself when the connection to the display breaks: on X11 its
// Xlib I/O error handler exits with status 1; on Wayland its event source exits with status 1
// when it flushes to or reads from a compositor that has gone (in its prepare and check), or
// stops the process with g_error on a hung-up socket. The program gets there first:
// - on X11 only Xlib's own I/O error handler is reached from every call, so the program puts
//   its handler in the place GDK's held;
// - on Wayland a main-loop source of the program's own watches the connection's socket, at a
//   priority above every other source: a source of higher priority that is ready keeps the
//   others from being prepared, checked and dispatched in that round, so GDK never flushes to
//   the dead connection.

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

} // namespace runtime::gtk4
