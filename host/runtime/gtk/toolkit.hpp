#pragma once

// What the shared sources of gtk/ need of the toolkit generation the library is built for.
// Where GTK 3 and GTK 4 only renamed a call, one inline name here; where they differ by more, a
// call that each generation's folder defines (gtk3/, gtk4/), compiled into the same library.
#include "runtime/package.hpp"
#include "webkit_api.h"

#include <gtk/gtk.h>
#include <vector>

namespace runtime::toolkit {

// The window `widget` is in, if it is in one.
[[nodiscard]] inline GtkWindow* window_of(GtkWidget* widget) {
#if GTK_MAJOR_VERSION >= 4
    GtkRoot* top = gtk_widget_get_root(widget);
#else
    GtkWidget* top = gtk_widget_get_toplevel(widget);
#endif
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The widgets `widget` holds, its internal ones among them.
[[nodiscard]] inline std::vector<GtkWidget*> children_of(GtkWidget* widget) {
    std::vector<GtkWidget*> children;
#if GTK_MAJOR_VERSION >= 4
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        children.push_back(child);
    }
#else
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
            },
            &children);
    }
#endif
    return children;
}

inline void minimize(GtkWindow* window) {
#if GTK_MAJOR_VERSION >= 4
    gtk_window_minimize(window);
#else
    gtk_window_iconify(window);
#endif
}

// The About panel's picture: `icon`, when its pixels fit its size.
void set_about_logo(GtkAboutDialog* panel, const IconImage& icon);

// Closes the panel when its close button answers, where the toolkit does not itself (GTK 3).
void close_about_panel_when_answered(GtkAboutDialog* panel);

// Toggle Full Screen's action on the window `data`, as backend.hpp says (install_menu): a window
// of fixed size is let take any size while it is in full screen.
void toggle_full_screen(GSimpleAction* action, GVariant* parameter, gpointer data);

// Fixes a window that toggle_full_screen let take any size at its own size again as soon as it
// leaves full screen, however it leaves.
void fix_size_again_after_full_screen(GtkWindow* window);

// Whether an event of `type` is the user's input: a key, a button, a motion of the pointer, a
// scroll, a touch. Both toolkits name these alike.
[[nodiscard]] inline bool is_user_input(GdkEventType type) {
    switch (type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
        return true;
    default:
        return false;
    }
}

// Tells the web process's watch (webkit::user_input_delivered) of every key, button, motion and
// scroll that the toolkit gives `view`, before the view handles it.
void watch_user_input(WebKitWebView* view);

} // namespace runtime::toolkit
