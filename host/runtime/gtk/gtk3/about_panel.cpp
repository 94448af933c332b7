#include "gtk/toolkit.hpp"
#include "window.hpp"

namespace runtime::toolkit {

void set_about_logo(GtkAboutDialog* panel, const IconImage& icon) {
    if (const glib::GObjectPtr<GdkPixbuf> logo = gtk::icon_pixbuf(icon)) {
        gtk_about_dialog_set_logo(panel, logo.get());
    }
}

// GTK 3's panel only answers its close button; the program closes it.
void close_about_panel_when_answered(GtkAboutDialog* panel) {
    g_signal_connect(panel, "response", G_CALLBACK(+[](GtkDialog* dialog, gint, gpointer) {
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                     }),
                     nullptr);
}

} // namespace runtime::toolkit
