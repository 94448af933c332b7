#include "faults.hpp"

#include "runtime/backend/faults.hpp"

#include <X11/Xlib.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <poll.h>
#include <string>
#include <utility>
#include <wayland-client.h>

namespace runtime::gtk4 {

namespace {

constexpr const char* watch_key = "web-process-watch";

struct WebProcessWatch {
    // One for the view's whole life, so that the ends are counted across them.
    backend::WebProcessEnds ends;
    std::string address;
    std::chrono::milliseconds unanswered_limit;
    // The timer that ends a process that has stopped answering, while one runs.
    guint unanswered_timer = 0;
    // The process now ending was ended by the timer, not by whatever else asks the engine.
    bool ended_unanswered = false;

    ~WebProcessWatch() { stop_unanswered_timer(); }

    void stop_unanswered_timer() {
        if (unanswered_timer != 0) {
            g_source_remove(unanswered_timer);
            unanswered_timer = 0;
        }
    }
};

backend::WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return backend::WebProcessEnd::OverMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return backend::WebProcessEnd::EndedOnRequest;
    case WEBKIT_WEB_PROCESS_CRASHED:
    default:
        return backend::WebProcessEnd::Crashed;
    }
}

// The view keeps its settings, its user content manager with the host's scripts and message
// channel, and its background colour, which it shows until the new page has drawn; loading
// starts a new web process for it, in the sandbox as the first.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto& watch = *static_cast<WebProcessWatch*>(data);
    watch.stop_unanswered_timer();
    const bool unanswered =
        watch.ended_unanswered && reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    watch.ended_unanswered = false;
    backend::web_process_ended(watch.ends,
                               unanswered ? backend::WebProcessEnd::Unresponsive : end_of(reason));
    webkit_web_view_load_uri(view, watch.address.c_str());
}

// The engine says a process has stopped answering after a few seconds without an answer to
// something it asked, and says so again once it answers. A process stopped that long (a loop, a
// deadlock, SIGSTOP) is ended, which the engine reports as web-process-terminated like any other
// end, and the page comes back through on_web_process_terminated.
gboolean end_unanswered_web_process(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto* watch = static_cast<WebProcessWatch*>(g_object_get_data(G_OBJECT(view), watch_key));
    watch->unanswered_timer = 0;
    if (webkit_web_view_get_is_web_process_responsive(view) == FALSE) {
        watch->ended_unanswered = true;
        webkit_web_view_terminate_web_process(view);
    }
    return G_SOURCE_REMOVE;
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto& watch = *static_cast<WebProcessWatch*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view) != FALSE) {
        watch.stop_unanswered_timer();
    } else if (watch.unanswered_timer == 0) {
        watch.unanswered_timer = g_timeout_add(static_cast<guint>(watch.unanswered_limit.count()),
                                               end_unanswered_web_process, view);
    }
}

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

void load_again_when_web_process_ends(WebKitWebView* view, std::string address,
                                      std::chrono::milliseconds unanswered_limit) {
    auto* watch = new WebProcessWatch{{}, std::move(address), unanswered_limit};
    // The timer, which holds the view unowned, goes with the watch when the view is finalized.
    g_object_set_data_full(G_OBJECT(view), watch_key, watch,
                           [](gpointer data) { delete static_cast<WebProcessWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
    g_signal_connect(view, "notify::is-web-process-responsive",
                     G_CALLBACK(on_responsiveness_changed), watch);
}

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
