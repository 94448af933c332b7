#include "window.hpp"

#include "menu.hpp"
#include "runtime/report.hpp"
#include "window_icon.hpp"

namespace runtime::gtk4 {

void open_page_window(backend::Native& native, std::size_t view_index,
                      const WindowSettings& settings, const IconImage& icon,
                      std::span<const IconImage> larger_icons, const std::string& icon_folder) {
    if (settings.always_on_top || settings.skip_taskbar || !settings.focusable) {
        end_with_fatal_error("main",
                             "window \"" + settings.label +
                                 "\": GTK 4 cannot keep a window on top, off the task bar or "
                                 "from taking the focus");
    }
    const std::string& name = native.app.context.config.identifier;
    if (auto served = serve_window_icons(icon_folder + "/icons", name, icon, larger_icons);
        !served) {
        // The window works without its icon.
        report("the window has no icon: " + served.error().message);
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
    add_window_actions(GTK_APPLICATION_WINDOW(widget), view);
    if (settings.visible) {
        gtk_window_present(window);
    }
}

} // namespace runtime::gtk4
