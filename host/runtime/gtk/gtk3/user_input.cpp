#include "gtk/toolkit.hpp"
#include "gtk/web_process_watch.hpp"

namespace runtime::toolkit {

void watch_user_input(WebKitWebView* view) {
    // "event" comes before the signal of each kind of event, for every event GTK gives the
    // widget, the keys the window passes to its focus among them.
    g_signal_connect(view, "event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent* event, gpointer) {
                         if (is_user_input(gdk_event_get_event_type(event))) {
                             webkit::user_input_delivered(WEBKIT_WEB_VIEW(widget));
                         }
                         return gboolean{GDK_EVENT_PROPAGATE};
                     }),
                     nullptr);
}

} // namespace runtime::toolkit
