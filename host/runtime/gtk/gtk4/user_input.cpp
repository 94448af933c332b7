#include "gtk/toolkit.hpp"
#include "gtk/web_process_watch.hpp"

namespace runtime::toolkit {

namespace {

gboolean on_view_event(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
    if (is_user_input(gdk_event_get_event_type(event))) {
        GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        webkit::user_input_delivered(WEBKIT_WEB_VIEW(view));
    }
    return GDK_EVENT_PROPAGATE;
}

} // namespace

// In the capture phase the controller sees each event before the view's own controllers do,
// and passes it on.
void watch_user_input(WebKitWebView* view) {
    GtkEventController* controller = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    g_signal_connect(controller, "event", G_CALLBACK(on_view_event), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), controller);
}

} // namespace runtime::toolkit
