#include "window.hpp"

#include "glib/glib_ptr.hpp"
#include "gtk/menu_bar.hpp"
#include "runtime/backend/window_icons.hpp"
#include "texture.hpp"

#include <utility>

namespace runtime::gtk4 {

namespace {

// Whether the keyboard focus sits on the menu bar itself, outside every open menu.
bool focus_on_menu_bar(GtkWindow* window) {
    GtkWidget* focus = gtk_window_get_focus(window);
    return focus != nullptr &&
           gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER_MENU_BAR) != nullptr &&
           gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER) == nullptr;
}

// GTK 3 gives the keys back to the page when a menu closes, by a choice or by Escape; GTK 4
// leaves them on the menu bar, where typed digits go nowhere. The focus passes through the bar
// too as the keys move from one menu to the next, whose menu then takes it before the loop is
// idle again: only focus that has stayed on the bar goes back to the view.
void return_focus_from_menu_bar(GObject* window, GParamSpec*, gpointer view) {
    if (!focus_on_menu_bar(GTK_WINDOW(window))) {
        return;
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            const auto* weak = static_cast<glib::GWeakPtr<GtkWidget>*>(data);
            if (const glib::GObjectPtr<GtkWidget> view = weak->lock()) {
                auto* window = GTK_WINDOW(gtk_widget_get_root(view.get()));
                if (window != nullptr && focus_on_menu_bar(window)) {
                    gtk_widget_grab_focus(view.get());
                }
            }
            return G_SOURCE_REMOVE;
        },
        new glib::GWeakPtr<GtkWidget>(GTK_WIDGET(view)),
        [](gpointer data) { delete static_cast<glib::GWeakPtr<GtkWidget>*>(data); });
}

// The icon as a PNG file's bytes, for the icon theme's folder.
std::optional<std::vector<std::uint8_t>> png_of(const IconImage& icon) {
    const glib::GObjectPtr<GdkTexture> texture = texture_of(icon);
    if (!texture) {
        return std::nullopt;
    }
    const glib::GBytesPtr png(gdk_texture_save_to_png_bytes(texture.get()));
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(png.get(), &size));
    return std::vector<std::uint8_t>(data, data + size);
}

} // namespace

void open_page_window(backend::Native& native, std::size_t view_index,
                      const WindowSettings& settings, const IconImage& icon,
                      std::span<const IconImage> larger_icons, const EngineFolders& folders) {
    using backend::WindowSetting;
    for (const auto& [asked, setting] :
         {std::pair{settings.always_on_top, WindowSetting::AlwaysOnTop},
          {settings.skip_taskbar, WindowSetting::SkipTaskbar},
          {!settings.focusable, WindowSetting::NotFocusable}}) {
        if (asked) {
            backend::window_setting_not_carried_out(settings, setting);
        }
    }
    const std::string& name = native.app.context.config.identifier;
    const std::string folder = backend::icon_theme_folder(folders);
    if (backend::serve_icon_theme(folder, name, icon, larger_icons, png_of)) {
        gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                       folder.c_str());
    }
    // The About panel shows the same icon.
    gtk_window_set_default_icon_name(name.c_str());

    WebKitWebView* view = native.views.at(view_index);
    GtkWidget* widget = gtk_application_window_new(native.gtk_application.get());
    auto* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_icon_name(window, name.c_str());
    gtk_window_set_decorated(window, settings.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(window, settings.closable ? TRUE : FALSE);
    gtk_window_set_resizable(window, settings.resizable ? TRUE : FALSE);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(widget), TRUE);
    // The size is the page's: the view asks for it, and the window grows around it by its menu
    // bar and title bar. A resizable window may then be made larger.
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(settings.size.width),
                                static_cast<int>(settings.size.height));
    gtk_window_set_child(window, GTK_WIDGET(view));
    webkit::install_window_actions(GTK_APPLICATION_WINDOW(widget), view);
    g_signal_connect(window, "notify::focus-widget", G_CALLBACK(return_focus_from_menu_bar), view);
    if (settings.visible) {
        gtk_window_present(window);
    }
}

} // namespace runtime::gtk4
