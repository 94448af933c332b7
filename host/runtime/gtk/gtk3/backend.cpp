#include "gtk/backend.hpp"

#include "gtk/display_watch.hpp"
#include "gtk/menu_bar.hpp"
#include "window.hpp"

namespace runtime::webkit {

// GTK 3 draws its windows in software whatever the page does.
void WebKitBackend::prepare_toolkit(const backend::ProcessPreparation&) {}

bool WebKitBackend::open_display(const AppConfig& config) {
    // Sets the process locale from the environment, and opens the display.
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return false;
    }
    gtk::end_when_display_lost(gdk_display_get_default());
    gdk_set_program_class(config.identifier.c_str());
    return true;
}

void WebKitBackend::open_window(std::size_t view_index, const WindowSettings& settings,
                                const IconImage& icon, std::span<const IconImage> larger_icons) {
    WebKitWebView* view = native_.views.at(view_index);
    GtkApplicationWindow* window =
        gtk::create_window(native_.gtk_application.get(), settings, icon, larger_icons, view);
    backend::modes::answer_close_requests(native_, view_index);
    install_window_actions(window, view);
    if (settings.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
    }
}

} // namespace runtime::webkit
