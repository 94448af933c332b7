#include "menu_bar.hpp"

#include "glib/application_menu.hpp"
#include "glib/glib_ptr.hpp"
#include "texture.hpp"
#include "webkit/editing_actions.hpp"

#include <optional>
#include <string>
#include <vector>

namespace runtime::gtk4 {

namespace {

struct AboutTarget {
    GtkApplication* application;
    AboutOptions options;
};

void close_window(GSimpleAction*, GVariant*, gpointer window) {
    gtk_window_close(GTK_WINDOW(window));
}

void show_about(GSimpleAction*, GVariant*, gpointer data) {
    const auto& target = *static_cast<const AboutTarget*>(data);
    GtkWidget* dialog = gtk_about_dialog_new();
    auto* about = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(about, target.options.name.c_str());
    gtk_about_dialog_set_version(about, target.options.version.c_str());
    if (target.options.copyright) {
        gtk_about_dialog_set_copyright(about, target.options.copyright->c_str());
    }
    if (target.options.icon != nullptr) {
        if (const glib::GObjectPtr<GdkTexture> logo = texture_of(*target.options.icon)) {
            gtk_about_dialog_set_logo(about, GDK_PAINTABLE(logo.get()));
        }
    }
    if (GtkWindow* parent = gtk_application_get_active_window(target.application)) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    }
    // Attached to the application, the panel takes the application's keys (Ctrl+Q quits at any
    // time); its own "win.close" makes Ctrl+W close it, the window that has the keys.
    gtk_window_set_application(GTK_WINDOW(dialog), target.application);
    const glib::GObjectPtr<GSimpleActionGroup> panel_actions(g_simple_action_group_new());
    const GActionEntry close_entry[] = {{"close", close_window, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(panel_actions.get()), close_entry,
                                    G_N_ELEMENTS(close_entry), dialog);
    gtk_widget_insert_action_group(dialog, "win", G_ACTION_GROUP(panel_actions.get()));
    gtk_window_set_modal(GTK_WINDOW(dialog), target.options.modal ? TRUE : FALSE);
    gtk_window_present(GTK_WINDOW(dialog));
}

void quit(GSimpleAction*, GVariant*, gpointer application) {
    g_application_quit(G_APPLICATION(application));
}

void minimize(GSimpleAction*, GVariant*, gpointer window) {
    gtk_window_minimize(GTK_WINDOW(window));
}

// Window managers may refuse to maximize a window of fixed size; Zoom then leaves it as it is,
// like zooming a fixed-size window does on macOS.
void zoom(GSimpleAction*, GVariant*, gpointer window) {
    if (gtk_window_is_maximized(GTK_WINDOW(window)) != FALSE) {
        gtk_window_unmaximize(GTK_WINDOW(window));
    } else {
        gtk_window_maximize(GTK_WINDOW(window));
    }
}

// Window managers refuse full screen to a window of fixed size (its size hints say it can take
// no other), so a fixed window becomes resizable for its time in full screen and is fixed again
// as soon as it leaves, however it leaves. GTK 4 hands new size hints over in its next layout,
// so full screen is asked for once a frame has gone by.
constexpr const char* fixed_size_key = "runtime-fixed-size";

gboolean fullscreen_after_layout(GtkWidget* window, GdkFrameClock*, gpointer frames_left) {
    auto* left = static_cast<int*>(frames_left);
    if (--*left > 0) {
        return G_SOURCE_CONTINUE;
    }
    gtk_window_fullscreen(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

void toggle_fullscreen(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    if (gtk_window_is_fullscreen(window) != FALSE) {
        gtk_window_unfullscreen(window);
        return;
    }
    if (gtk_window_get_resizable(window) == FALSE) {
        g_object_set_data(G_OBJECT(window), fixed_size_key, GINT_TO_POINTER(1));
        gtk_window_set_resizable(window, TRUE);
        gtk_widget_add_tick_callback(GTK_WIDGET(window), fullscreen_after_layout, new int(2),
                                     [](gpointer data) { delete static_cast<int*>(data); });
        return;
    }
    gtk_window_fullscreen(window);
}

void on_fullscreened(GObject* window, GParamSpec*, gpointer) {
    if (gtk_window_is_fullscreen(GTK_WINDOW(window)) == FALSE &&
        g_object_get_data(window, fixed_size_key) != nullptr) {
        g_object_set_data(window, fixed_size_key, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    }
}

// What the window does itself for what an entry runs; nothing for the others.
glib::WindowHandler window_handler(MenuAction runs) {
    switch (runs) {
    case MenuAction::CloseWindow:
        return close_window;
    case MenuAction::Minimize:
        return minimize;
    case MenuAction::Zoom:
        return zoom;
    case MenuAction::ToggleFullScreen:
        return toggle_fullscreen;
    default:
        return nullptr;
    }
}

} // namespace

void install_menu_bar(GtkApplication* application, const MenuBar& bar, const AboutOptions& about) {
    glib::AcceleratorsByAction keys;
    const glib::GObjectPtr<GMenu> menubar(g_menu_new());
    for (const MenuItem& menu : bar.menus) {
        const glib::GObjectPtr<GMenu> submenu = glib::build_menu(menu.children, keys);
        g_menu_append_submenu(menubar.get(), to_mnemonic_label(menu.label).c_str(),
                              G_MENU_MODEL(submenu.get()));
    }
    gtk_application_set_menubar(application, G_MENU_MODEL(menubar.get()));

    auto* target = new AboutTarget{application, about};
    g_object_set_data_full(G_OBJECT(application), "runtime-about-target", target,
                           [](gpointer data) { delete static_cast<AboutTarget*>(data); });
    const GActionEntry about_entry[] = {{"about", show_about, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(application), about_entry,
                                    G_N_ELEMENTS(about_entry), target);
    const GActionEntry quit_entry[] = {{"quit", quit, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(application), quit_entry, G_N_ELEMENTS(quit_entry),
                                    application);

    for (const auto& [action, list] : keys) {
        std::vector<const char*> accelerators;
        for (const std::string& key : list) {
            accelerators.push_back(key.c_str());
        }
        accelerators.push_back(nullptr);
        gtk_application_set_accels_for_action(application, action.c_str(), accelerators.data());
    }
}

void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view) {
    glib::add_window_actions(G_ACTION_MAP(window), window_handler);
    g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_fullscreened), nullptr);
    webkit::add_editing_actions(G_ACTION_MAP(window), view);
}

} // namespace runtime::gtk4
