#include "webkit/toolkit.hpp"
#include "webkit/web_process_watch.hpp"

namespace runtime::toolkit {

namespace {

// In the capture phase the controller sees each event before the view's own controllers do,
// and passes it on.
gboolean on_view_event(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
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
        webkit::user_input_delivered(
            WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller))));
        break;
    default:
        break;
    }
    return GDK_EVENT_PROPAGATE;
}

} // namespace

void watch_user_input(WebKitWebView* view) {
    GtkEventController* controller = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    g_signal_connect(controller, "event", G_CALLBACK(on_view_event), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), controller);
}

} // namespace runtime::toolkit
