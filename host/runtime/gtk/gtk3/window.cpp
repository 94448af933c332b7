#include "window.hpp"

#include "glib/glib_ptr.hpp"
#include "runtime/backend/window_icons.hpp"

#include <vector>

namespace runtime::gtk {

// The pixels live in the executable's read-only data; the image only points at them.
glib::GObjectPtr<GdkPixbuf> icon_pixbuf(const IconImage& icon) {
    if (!backend::pixels_fit(icon)) {
        return glib::GObjectPtr<GdkPixbuf>(nullptr);
    }
    return glib::GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
}

namespace {

// The window manager picks the size that fits from the list; the default icon comes first, as
// the one the window's own dialogs show.
void set_icons(GtkWindow* window, const IconImage& icon, std::span<const IconImage> larger) {
    std::vector<glib::GObjectPtr<GdkPixbuf>> pixbufs;
    pixbufs.push_back(icon_pixbuf(icon));
    for (const IconImage& image : larger) {
        pixbufs.push_back(icon_pixbuf(image));
    }
    glib::GListPtr list;
    for (const auto& pixbuf : pixbufs) {
        if (pixbuf) {
            list = glib::GListPtr(g_list_append(list.release(), pixbuf.get()));
        }
    }
    if (list) {
        gtk_window_set_icon_list(window, list.get());
    }
}

} // namespace

GtkApplicationWindow* create_window(GtkApplication* application, const WindowSettings& settings,
                                    const IconImage& icon, std::span<const IconImage> larger_icons,
                                    WebKitWebView* view) {
    auto* window = GTK_APPLICATION_WINDOW(gtk_application_window_new(application));
    gtk_application_window_set_show_menubar(window, TRUE);
    auto* gtk_window = GTK_WINDOW(window);
    gtk_window_set_title(gtk_window, settings.title.c_str());
    gtk_window_set_resizable(gtk_window, settings.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(gtk_window, settings.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(gtk_window, settings.closable ? TRUE : FALSE);
    gtk_window_set_keep_above(gtk_window, settings.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(gtk_window, settings.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_accept_focus(gtk_window, settings.focusable ? TRUE : FALSE);
    set_icons(gtk_window, icon, larger_icons);

    // The content size is the page's area; the window grows around it for the menu bar.
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(settings.size.width),
                                static_cast<int>(settings.size.height));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    return window;
}

} // namespace runtime::gtk
