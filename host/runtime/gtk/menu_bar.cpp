/*
 * Builds the application's menu bar and puts the actions behind its entries on the application and
 * on each window. install_menu_bar turns the menu model into a GMenu, collecting the shortcuts on
 * the way, then adds the application's actions and binds the shortcuts to action names.
 * install_window_actions supplies the "win." side for one window, taking its handlers from
 * window_handler and its editing commands from add_editing_actions. The two halves meet only
 * through action names, which GTK resolves when an entry or key is used.
 */
#include "menu_bar.hpp"

#include "editing_actions.hpp"
#include "glib/application_menu.hpp"
#include "glib/glib_ptr.hpp"
#include "toolkit.hpp"

#include <string>
#include <vector>

namespace runtime::webkit {

namespace {

// What the About action needs after start-up; owned by the application object.
struct AboutTarget {
    // Not a counted reference: the application owns this struct, so holding one would keep both
    // alive for good.
    GtkApplication* application;
    AboutOptions options;
};

// Also closes the About panel, which passes itself as `window`.
void close_window(GSimpleAction*, GVariant*, gpointer window) {
    gtk_window_close(GTK_WINDOW(window));
}

// Runs on each activation of "app.about" and builds a new panel every time from the stored
// options.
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
        toolkit::set_about_logo(about, *target.options.icon);
    }
    // Asked before the panel joins the application below, so the answer cannot be the panel
    // itself. With no window open the panel simply has no parent.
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
    toolkit::close_about_panel_when_answered(about);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Ends the main loop at once; unlike close_window, it sends the windows no close request first.
void quit(GSimpleAction*, GVariant*, gpointer application) {
    g_application_quit(G_APPLICATION(application));
}

void minimize(GSimpleAction*, GVariant*, gpointer window) {
    toolkit::minimize(GTK_WINDOW(window));
}

// Zoom as backend.hpp says (install_menu): maximized or not. A window manager may refuse to
// maximize a window of fixed size; Zoom then leaves it as it is.
void zoom(GSimpleAction*, GVariant*, gpointer window) {
    // Reads the window's present state rather than a remembered one, so after a refused maximize
    // the next Zoom tries again.
    if (gtk_window_is_maximized(GTK_WINDOW(window)) != FALSE) {
        gtk_window_unmaximize(GTK_WINDOW(window));
    } else {
        gtk_window_maximize(GTK_WINDOW(window));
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
        return toolkit::toggle_full_screen;
    default:
        return nullptr;
    }
}

} // namespace

void install_menu_bar(GtkApplication* application, const MenuBar& bar, const AboutOptions& about) {
    // Shared by all menus, because setting an action's accelerators replaces its earlier ones;
    // they have to be bound once, from the complete list.
    glib::AcceleratorsByAction keys;
    const glib::GObjectPtr<GMenu> menubar(g_menu_new());
    for (const MenuItem& menu : bar.menus) {
        const glib::GObjectPtr<GMenu> submenu = glib::build_menu(menu.children, keys);
        g_menu_append_submenu(menubar.get(), to_mnemonic_label(menu.label).c_str(),
                              G_MENU_MODEL(submenu.get()));
    }
    gtk_application_set_menubar(application, G_MENU_MODEL(menubar.get()));

    // Copies the options, since the action can run long after `about` is gone; the application
    // deletes the copy when it is finalized.
    auto* target = new AboutTarget{application, about};
    g_object_set_data_full(G_OBJECT(application), "runtime-about-target", target,
                           [](gpointer data) { delete static_cast<AboutTarget*>(data); });
    // Named without a prefix: the application's action map is what menus and keys address as
    // "app.".
    const GActionEntry about_entry[] = {{"about", show_about, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(application), about_entry,
                                    G_N_ELEMENTS(about_entry), target);
    const GActionEntry quit_entry[] = {{"quit", quit, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(application), quit_entry, G_N_ELEMENTS(quit_entry),
                                    application);

    for (const auto& [action, list] : keys) {
        // Borrows the strings held in `keys` and ends with a null, as GTK expects: one key
        // "<Control>q" becomes {"<Control>q", nullptr}.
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
    toolkit::fix_size_again_after_full_screen(GTK_WINDOW(window));
    add_editing_actions(G_ACTION_MAP(window), view);
}

} // namespace runtime::webkit
