#include "connection_watch.hpp"

#include "runtime/backend/faults.hpp"

#include <glib.h>
#include <poll.h>

namespace runtime::glib {

namespace {

struct ConnectionWatch {
    GSource source;
    int fd;
    gpointer tag;
    gchar* display_name;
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
    const auto* watch = reinterpret_cast<ConnectionWatch*>(source);
    if (!connection_closed(watch->fd)) {
        return G_SOURCE_CONTINUE;
    }
    backend::display_lost(watch->display_name);
}

void watch_finalize(GSource* source) {
    g_free(reinterpret_cast<ConnectionWatch*>(source)->display_name);
}

GSourceFuncs connection_watch_funcs = {watch_prepare,  watch_check, watch_dispatch,
                                       watch_finalize, nullptr,     nullptr};

// Ahead of the toolkit's events (G_PRIORITY_DEFAULT) and of the engine's most urgent sources
// (G_PRIORITY_HIGH): a source of higher priority that is ready keeps the others from being
// prepared, checked and dispatched in that round.
constexpr int before_every_other_source = G_PRIORITY_HIGH - 100;

} // namespace

void end_when_connection_closes(int fd, const std::string& display_name) {
    GSource* source = g_source_new(&connection_watch_funcs, sizeof(ConnectionWatch));
    auto* watch = reinterpret_cast<ConnectionWatch*>(source);
    watch->fd = fd;
    watch->display_name = g_strdup(display_name.c_str());
    watch->tag = g_source_add_unix_fd(source, fd,
                                      static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR | G_IO_NVAL));
    g_source_set_priority(source, before_every_other_source);
    g_source_set_name(source, "display connection watch");
    // The source lives as long as the program: the main context holds it.
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

} // namespace runtime::glib
