#pragma once

// Where GTK 3 and GTK 4 only renamed a call, the one name the shared sources of webkit/ use. The
// toolkit is the one the library's engine is made for; where the toolkits differ by more, each
// backend's folder has a file of its own.
#include <gtk/gtk.h>

namespace runtime::webkit {

// The window `widget` is in, if it is in one.
[[nodiscard]] inline GtkWindow* window_of(GtkWidget* widget) {
#if GTK_MAJOR_VERSION >= 4
    GtkRoot* top = gtk_widget_get_root(widget);
#else
    GtkWidget* top = gtk_widget_get_toplevel(widget);
#endif
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

} // namespace runtime::webkit
