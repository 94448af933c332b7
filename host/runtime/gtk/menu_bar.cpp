#include "menu_bar.hpp"

#include "glib/application_menu.hpp"
#include "glib/glib_ptr.hpp"
#include "webkit/editing_actions.hpp"
#include "window.hpp"

#include <optional>
#include <string>
#include <vector>

namespace runtime::gtk {

namespace {

// What the About action needs after start-up; owned by the application object.
struct AboutTarget {
    GtkApplication* app;
    AboutOptions options;
};

void on_close(GSimpleAction*, GVariant*, gpointer data) {
    gtk_window_close(GTK_WINDOW(data));
}

void on_about_response(GtkDialog* dialog, gint, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_about(GSimpleAction*, GVariant*, gpointer data) {
    const auto* target = static_cast<const AboutTarget*>(data);
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* about = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(about, target->options.name.c_str());
    gtk_about_dialog_set_version(about, target->options.version.c_str());
    if (target->options.copyright) {
        gtk_about_dialog_set_copyright(about, target->options.copyright->c_str());
    }
    if (target->options.icon != nullptr) {
        if (const glib::GObjectPtr<GdkPixbuf> logo = icon_pixbuf(*target->options.icon)) {
            gtk_about_dialog_set_logo(about, logo.get());
        }
    }
    if (GtkWindow* parent = gtk_application_get_active_window(target->app)) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    }
    // Attached to the application, the panel takes the application's shortcuts (Ctrl+Q quits
    // at any time); its own "win.close" makes Ctrl+W close it, the window that has the keys.
    gtk_window_set_application(GTK_WINDOW(dialog), target->app);
    glib::GObjectPtr<GSimpleActionGroup> panel_actions(g_simple_action_group_new());
    const GActionEntry close_entry[] = {{"close", on_close, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(panel_actions.get()), close_entry,
                                    G_N_ELEMENTS(close_entry), dialog);
    gtk_widget_insert_action_group(dialog, "win", G_ACTION_GROUP(panel_actions.get()));
    gtk_window_set_modal(GTK_WINDOW(dialog), target->options.modal ? TRUE : FALSE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_about_response), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

void on_quit(GSimpleAction*, GVariant*, gpointer data) {
    g_application_quit(G_APPLICATION(data));
}

void delete_about_target(gpointer data) {
    delete static_cast<AboutTarget*>(data);
}

void on_minimize(GSimpleAction*, GVariant*, gpointer data) {
    gtk_window_iconify(GTK_WINDOW(data));
}

// Zoom as backend.hpp says (install_menu): maximized or not, as the window manager allows.
void on_zoom(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

// Full screen as backend.hpp says (install_menu): window managers refuse it to a window of fixed
// size (its size hints say it can take no other), so a fixed window becomes resizable for its
// time in full screen and is fixed again as soon as it leaves, however it leaves.
constexpr const char* fixed_size_key = "runtime-fixed-size";

void on_fullscreen(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    const bool full =
        surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (full) {
        gtk_window_unfullscreen(window);
        return;
    }
    if (!gtk_window_get_resizable(window) && surface != nullptr) {
        g_object_set_data(G_OBJECT(window), fixed_size_key, GINT_TO_POINTER(1));
        gtk_window_set_resizable(window, TRUE);
        // GTK hands the new size hints over on its next layout pass, after the request below
        // would have been refused; the window manager gets them now.
        GdkGeometry geometry{};
        geometry.min_width = gdk_window_get_width(surface);
        geometry.min_height = gdk_window_get_height(surface);
        gdk_window_set_geometry_hints(surface, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_fullscreen(window);
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
    const bool left_fullscreen = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0 &&
                                 (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) == 0;
    if (left_fullscreen && g_object_get_data(G_OBJECT(widget), fixed_size_key) != nullptr) {
        g_object_set_data(G_OBJECT(widget), fixed_size_key, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(widget), FALSE);
    }
    return FALSE;
}

// What the window does itself for an action; nothing for the others.
[[nodiscard]] glib::WindowHandler window_handler(MenuAction action) {
    switch (action) {
    case MenuAction::CloseWindow:
        return on_close;
    case MenuAction::Minimize:
        return on_minimize;
    case MenuAction::Zoom:
        return on_zoom;
    case MenuAction::ToggleFullScreen:
        return on_fullscreen;
    default:
        return nullptr;
    }
}

} // namespace

void install_menu_bar(GtkApplication* app, const MenuBar& bar, const AboutOptions& about) {
    glib::AcceleratorsByAction accelerators;
    const glib::GObjectPtr<GMenu> menubar(g_menu_new());
    for (const MenuItem& menu : bar.menus) {
        const glib::GObjectPtr<GMenu> submenu = glib::build_menu(menu.children, accelerators);
        g_menu_append_submenu(menubar.get(), to_mnemonic_label(menu.label).c_str(),
                              G_MENU_MODEL(submenu.get()));
    }
    gtk_application_set_menubar(app, G_MENU_MODEL(menubar.get()));

    auto* target = new AboutTarget{app, about};
    g_object_set_data_full(G_OBJECT(app), "runtime-about-target", target, delete_about_target);
    const GActionEntry about_entry[] = {{"about", on_about, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(app), about_entry, G_N_ELEMENTS(about_entry),
                                    target);
    const GActionEntry quit_entry[] = {{"quit", on_quit, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(app), quit_entry, G_N_ELEMENTS(quit_entry), app);

    for (const auto& [action, keys] : accelerators) {
        std::vector<const char*> list;
        for (const std::string& key : keys) {
            list.push_back(key.c_str());
        }
        list.push_back(nullptr);
        gtk_application_set_accels_for_action(app, action.c_str(), list.data());
    }
}

void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view) {
    glib::add_window_actions(G_ACTION_MAP(window), window_handler);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);
    webkit::add_editing_actions(G_ACTION_MAP(window), view);
}

} // namespace runtime::gtk
