#include "webkit/toolkit.hpp"
#include "webkit/web_process_watch.hpp"

namespace runtime::toolkit {

namespace {

// "event" comes before the signal of each kind of event, for every event GTK gives the widget,
// the keys the window passes to its focus among them.
gboolean on_view_event(GtkWidget* widget, GdkEvent* event, gpointer) {
    switch (gdk_event_get_event_type(event)) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
        webkit::user_input_delivered(WEBKIT_WEB_VIEW(widget));
        break;
    default:
        break;
    }
    return GDK_EVENT_PROPAGATE;
}

} // namespace

void watch_user_input(WebKitWebView* view) {
    g_signal_connect(view, "event", G_CALLBACK(on_view_event), nullptr);
}

} // namespace runtime::toolkit
