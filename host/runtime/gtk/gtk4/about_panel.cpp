/*
 * Shows the program's icon as the About panel's logo; an icon that yields no texture leaves the
 * panel as it was.
 */
#include "gtk/toolkit.hpp"
#include "texture.hpp"

namespace runtime::toolkit {

void set_about_logo(GtkAboutDialog* panel, const IconImage& icon) {
    if (const glib::GObjectPtr<GdkTexture> logo = gtk4::texture_of(icon)) {
        gtk_about_dialog_set_logo(panel, GDK_PAINTABLE(logo.get()));
    }
}

// GTK 4's panel closes itself.
void close_about_panel_when_answered(GtkAboutDialog*) {}

} // namespace runtime::toolkit
