#include "gtk/toolkit.hpp"

namespace runtime::toolkit {

namespace {

// Window managers refuse full screen to a window of fixed size (its size hints say it can take
// no other), so a fixed window becomes resizable for its time in full screen. GTK 4 hands new
// size hints over in a layout of its own, after the request would have been refused: full
// screen is asked for at the second tick of the window's frame clock, when the first has laid
// the window out with them.
constexpr const char* fixed_size_key = "runtime-fixed-size";

gboolean fullscreen_after_layout(GtkWidget* window, GdkFrameClock*, gpointer ticks_left) {
    auto* left = static_cast<int*>(ticks_left);
    if (--*left > 0) {
        return G_SOURCE_CONTINUE;
    }
    gtk_window_fullscreen(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

void on_fullscreened(GObject* window, GParamSpec*, gpointer) {
    if (gtk_window_is_fullscreen(GTK_WINDOW(window)) == FALSE &&
        g_object_get_data(window, fixed_size_key) != nullptr) {
        g_object_set_data(window, fixed_size_key, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    }
}

} // namespace

void toggle_full_screen(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    if (gtk_window_is_fullscreen(window) != FALSE) {
        gtk_window_unfullscreen(window);
        return;
    }
    if (gtk_window_get_resizable(window) == FALSE) {
        g_object_set_data(G_OBJECT(window), fixed_size_key, GINT_TO_POINTER(1));
        gtk_window_set_resizable(window, TRUE);
        gtk_widget_add_tick_callback(GTK_WIDGET(window), fullscreen_after_layout, new int(2),
                                     [](gpointer data) { delete static_cast<int*>(data); });
        return;
    }
    gtk_window_fullscreen(window);
}

void fix_size_again_after_full_screen(GtkWindow* window) {
    g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_fullscreened), nullptr);
}

} // namespace runtime::toolkit
