#include "faults.hpp"

#include "runtime/backend/faults.hpp"

#include <X11/Xlib.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <poll.h>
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

struct ConnectionWatch {
    GSource source;
    int fd;
    gpointer tag;
};

// Asked of the socket itself, without waiting: the main loop's own poll may be a round old.
bool connection_closed(int fd) {
    pollfd probe{fd, POLLRDHUP, 0};
    return ::poll(&probe, 1, 0) > 0 &&
           (probe.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

gboolean watch_prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return connection_closed(reinterpret_cast<ConnectionWatch*>(source)->fd) ? TRUE : FALSE;
}

gboolean watch_check(GSource* source) {
    auto* watch = reinterpret_cast<ConnectionWatch*>(source);
    return (g_source_query_unix_fd(source, watch->tag) & (G_IO_HUP | G_IO_ERR | G_IO_NVAL)) != 0 &&
                   connection_closed(watch->fd)
               ? TRUE
               : FALSE;
}

// GLib also dispatches a source whose check said no when its socket showed any condition at
// all, so the socket is asked once more.
gboolean watch_dispatch(GSource* source, GSourceFunc, gpointer) {
    if (!connection_closed(reinterpret_cast<ConnectionWatch*>(source)->fd)) {
        return G_SOURCE_CONTINUE;
    }
    backend::display_lost(display_name());
}

GSourceFuncs connection_watch_funcs = {watch_prepare, watch_check, watch_dispatch,
                                       nullptr,       nullptr,     nullptr};

// Ahead of GDK's events (G_PRIORITY_DEFAULT) and of the engine's most urgent sources
// (G_PRIORITY_HIGH).
constexpr int before_every_other_source = G_PRIORITY_HIGH - 100;

void watch_wayland_connection(GdkDisplay* display) {
    const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
    GSource* source = g_source_new(&connection_watch_funcs, sizeof(ConnectionWatch));
    auto* watch = reinterpret_cast<ConnectionWatch*>(source);
    watch->fd = fd;
    watch->tag = g_source_add_unix_fd(source, fd,
                                      static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR | G_IO_NVAL));
    g_source_set_priority(source, before_every_other_source);
    g_source_set_name(source, "display connection watch");
    // The source lives as long as the program: the main context holds it.
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

} // namespace

void watch_display(GdkDisplay* display) {
    if (display == nullptr) {
        return;
    }
    display_name() = gdk_display_get_name(display);
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(on_x11_io_error);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        watch_wayland_connection(display);
    }
}

} // namespace runtime::gtk4
