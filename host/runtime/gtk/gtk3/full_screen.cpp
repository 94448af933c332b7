#include "gtk/toolkit.hpp"

namespace runtime::toolkit {

namespace {

// Window managers refuse full screen to a window of fixed size (its size hints say it can take
// no other), so a fixed window becomes resizable for its time in full screen.
constexpr const char* fixed_size_key = "runtime-fixed-size";

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
    const bool left_fullscreen = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0 &&
                                 (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) == 0;
    if (left_fullscreen && g_object_get_data(G_OBJECT(widget), fixed_size_key) != nullptr) {
        g_object_set_data(G_OBJECT(widget), fixed_size_key, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(widget), FALSE);
    }
    return FALSE;
}

} // namespace

void toggle_full_screen(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    const bool full =
        surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (full) {
        gtk_window_unfullscreen(window);
        return;
    }
    if (!gtk_window_get_resizable(window) && surface != nullptr) {
        g_object_set_data(G_OBJECT(window), fixed_size_key, GINT_TO_POINTER(1));
        gtk_window_set_resizable(window, TRUE);
        // GTK hands the new size hints over on its next layout pass, after the request below
        // would have been refused; the window manager gets them now.
        GdkGeometry geometry{};
        geometry.min_width = gdk_window_get_width(surface);
        geometry.min_height = gdk_window_get_height(surface);
        gdk_window_set_geometry_hints(surface, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_fullscreen(window);
}

void fix_size_again_after_full_screen(GtkWindow* window) {
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
}

} // namespace runtime::toolkit
