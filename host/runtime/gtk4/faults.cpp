#include "faults.hpp"

#include "runtime/backend/faults.hpp"

#include <X11/Xlib.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <string>
#include <wayland-client.h>

namespace runtime::gtk4 {

namespace {

// The display's name as the toolkit gives it, kept for the handlers, which run when GDK may no
// longer answer.
std::string& display_name() {
    static std::string name;
    return name;
}

// Xlib calls this when the connection breaks, and ends the process itself should it return.
int on_x_connection_lost(Display* /*display*/) {
    backend::display_lost(display_name());
}

// A source that looks at the compositor's socket before GDK's own: GDK reads from it in its
// check, and exits there when the compositor has gone. This one's check runs first, since it
// has the higher priority, and ends the program the program's way.
struct CompositorWatch {
    GSource source;
    gpointer tag;
};

gboolean compositor_check(GSource* source) {
    auto* watch = reinterpret_cast<CompositorWatch*>(source);
    if ((g_source_query_unix_fd(source, watch->tag) & (G_IO_HUP | G_IO_ERR)) != 0) {
        backend::display_lost(display_name());
    }
    return FALSE;
}

// GLib dispatches a source whose descriptor reported anything, whatever its check said.
gboolean compositor_dispatch(GSource* /*source*/, GSourceFunc /*callback*/, gpointer /*data*/) {
    return G_SOURCE_CONTINUE;
}

GSourceFuncs compositor_watch_funcs = {
    nullptr, compositor_check, compositor_dispatch, nullptr, nullptr, nullptr,
};

void watch_compositor(wl_display* display) {
    GSource* source = g_source_new(&compositor_watch_funcs, sizeof(CompositorWatch));
    auto* watch = reinterpret_cast<CompositorWatch*>(source);
    watch->tag = g_source_add_unix_fd(source, wl_display_get_fd(display),
                                      static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_name(source, "compositor watch");
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

} // namespace

void watch_display(GdkDisplay* display) {
    display_name() = gdk_display_get_name(display);
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(on_x_connection_lost);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        watch_compositor(gdk_wayland_display_get_wl_display(display));
    }
}

} // namespace runtime::gtk4
