/*
 * Turns the program's menu description into a GMenu model for the menu bar, and supplies the
 * actions its entries name. install_menu walks the description once, collects accelerators on the
 * way and sets them after the actions are registered on the application; add_window_actions
 * registers the rest on a window. Entries and actions meet only by name, so each string in
 * action_name has to match a name in one of the action tables, or GTK shows the entry disabled.
 * The editing actions reach their view through data kept on the window.
 */
#include "menu.hpp"

#include "glib/glib_ptr.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace runtime::gtk4 {

namespace {

// The action an entry names: "app." for the application's, "win." for the window's own.
std::optional<std::string> action_name(MenuAction action) {
    switch (action) {
    case MenuAction::About:
        return "app.about";
    case MenuAction::Quit:
        return "app.quit";
    case MenuAction::CloseWindow:
        return "win.close";
    case MenuAction::Minimize:
        return "win.minimize";
    case MenuAction::Zoom:
        return "win.zoom";
    case MenuAction::ToggleFullScreen:
        return "win.toggle-fullscreen";
    case MenuAction::Undo:
        return "win.undo";
    case MenuAction::Redo:
        return "win.redo";
    case MenuAction::Cut:
        return "win.cut";
    case MenuAction::Copy:
        return "win.copy";
    case MenuAction::Paste:
        return "win.paste";
    case MenuAction::SelectAll:
        return "win.select-all";
    // These have no action here, and build_menu leaves out an entry without one.
    case MenuAction::Services:
    case MenuAction::Hide:
    case MenuAction::HideOthers:
        return std::nullopt;
    }
    return std::nullopt;
}

// The model's key ("CmdOrCtrl+Shift+Z") in GTK's syntax ("<Control><Shift>z"); nothing when it
// is not one.
std::optional<std::string> gtk_accelerator(const std::string& text) {
    const std::optional<Accelerator> parsed = parse_accelerator(text);
    if (!parsed) {
        return std::nullopt;
    }
    // The modifiers are joined in a fixed order and the key comes last, as GTK's syntax requires.
    // Control is added once even when both of its flags are set.
    std::string accelerator;
    // Command is Control on the desktops GTK runs on.
    if (parsed->command_or_control || parsed->control) {
        accelerator += "<Control>";
    }
    if (parsed->shift) {
        accelerator += "<Shift>";
    }
    if (parsed->alt) {
        accelerator += "<Alt>";
    }
    std::string key = parsed->key;
    // Only a single character is lowered. A longer key name keeps its case, since GTK looks such
    // names up case-sensitively. The cast keeps a negative char out of std::tolower, where it
    // would be undefined.
    if (key.size() == 1) {
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    }
    return accelerator + key;
}

// Pairs of a prefixed action name and a key in GTK's syntax, in menu order. An action may occur
// more than once.
struct Accelerators {
    std::vector<std::pair<std::string, std::string>> by_action;
};

// Separators become section boundaries, between which GTK draws the line: Undo, Redo, separator,
// Cut gives one section of two entries and one of one. Submenus are built by recursion with the
// same `keys`, so accelerators from every depth end in one list.
glib::GObjectPtr<GMenu> build_menu(const std::vector<MenuItem>& items, Accelerators& keys) {
    glib::GObjectPtr<GMenu> menu(g_menu_new());
    glib::GObjectPtr<GMenu> section(g_menu_new());
    const auto close_section = [&] {
        // An empty section is not appended, so a leading, trailing or doubled separator leaves no
        // gap, nor does a group whose entries were all left out.
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
            g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        }
        // The menu now holds the old section, so later entries need a new one or they would land
        // above the separator.
        section = glib::GObjectPtr<GMenu>(g_menu_new());
    };
    for (const MenuItem& item : items) {
        const std::string label = to_mnemonic_label(item.label);
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            close_section();
            break;
        case MenuItem::Kind::Submenu: {
            const glib::GObjectPtr<GMenu> submenu = build_menu(item.children, keys);
            g_menu_append_submenu(section.get(), label.c_str(), G_MENU_MODEL(submenu.get()));
            break;
        }
        case MenuItem::Kind::Action: {
            if (!item.action) {
                break;
            }
            // What the entry runs and its key are taken from this result, not from the item;
            // without a result the item is left out.
            const std::optional<DesktopMenuEntry> entry =
                desktop_menu_entry(platform_menu_conventions(), *item.action, item.accelerator);
            if (!entry) {
                break;
            }
            const std::optional<std::string> action = action_name(entry->runs);
            if (!action) {
                break;
            }
            g_menu_append(section.get(), label.c_str(), action->c_str());
            if (entry->accelerator) {
                // A key that cannot be parsed costs the entry its accelerator, not its place in
                // the menu.
                if (auto key = gtk_accelerator(*entry->accelerator)) {
                    keys.by_action.emplace_back(*action, std::move(*key));
                }
            }
            break;
        }
        }
    }
    // No separator follows the last group, so it is closed here.
    close_section();
    return menu;
}

// The dialog is null until the first request and is then kept for later ones.
struct AboutState {
    AboutOptions options;
    GtkWidget* dialog = nullptr;
};

void show_about(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
    auto& state = *static_cast<AboutState*>(data);
    auto* application = GTK_APPLICATION(g_application_get_default());
    GtkWindow* parent =
        application != nullptr ? gtk_application_get_active_window(application) : nullptr;
    if (state.dialog == nullptr) {
        state.dialog = gtk_about_dialog_new();
        auto* about = GTK_ABOUT_DIALOG(state.dialog);
        gtk_about_dialog_set_program_name(about, state.options.name.c_str());
        gtk_about_dialog_set_version(about, state.options.version.c_str());
        if (state.options.copyright) {
            gtk_about_dialog_set_copyright(about, state.options.copyright->c_str());
        }
        // The panel's logo is the program's icon, by the name the windows use.
        if (const char* icon = gtk_window_get_default_icon_name()) {
            gtk_about_dialog_set_logo_icon_name(about, icon);
        }
        // Closing must only hide the dialog: by default it would be destroyed, and state.dialog
        // would point to a dead widget at the next request.
        gtk_window_set_hide_on_close(GTK_WINDOW(state.dialog), TRUE);
    }
    // Set on every request, since another window may be active by now; null leaves the dialog
    // without a parent.
    gtk_window_set_transient_for(GTK_WINDOW(state.dialog), parent);
    gtk_window_present(GTK_WINDOW(state.dialog));
}

void quit(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
    g_application_quit(G_APPLICATION(data));
}

// Goes through the window's close-request signal, so its handlers can still refuse, whereas quit
// ends the main loop directly.
void close_window(GSimpleAction*, GVariant*, gpointer window) {
    gtk_window_close(GTK_WINDOW(window));
}

void minimize(GSimpleAction*, GVariant*, gpointer window) {
    gtk_window_minimize(GTK_WINDOW(window));
}

void zoom(GSimpleAction*, GVariant*, gpointer window) {
    // The state is asked of the window each time, so a change made through the window manager is
    // taken into account.
    if (gtk_window_is_maximized(GTK_WINDOW(window)) != FALSE) {
        gtk_window_unmaximize(GTK_WINDOW(window));
    } else {
        gtk_window_maximize(GTK_WINDOW(window));
    }
}

void toggle_fullscreen(GSimpleAction*, GVariant*, gpointer window) {
    if (gtk_window_is_fullscreen(GTK_WINDOW(window)) != FALSE) {
        gtk_window_unfullscreen(GTK_WINDOW(window));
    } else {
        gtk_window_fullscreen(GTK_WINDOW(window));
    }
}

// The view an editing action runs in; the window's data, set by add_window_actions.
WebKitWebView* view_of(gpointer window) {
    return WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(window), "page-view"));
}

// The command is a template argument because an action callback's one data pointer already carries
// the window.
template <const char* Command> void edit(GSimpleAction*, GVariant*, gpointer window) {
    webkit_web_view_execute_editing_command(view_of(window), Command);
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char undo_command[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char redo_command[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char cut_command[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char copy_command[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char paste_command[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char select_all_command[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

} // namespace

void install_menu(GtkApplication* application, const MenuBar& bar, const AboutOptions& about) {
    Accelerators keys;
    const glib::GObjectPtr<GMenu> menubar(g_menu_new());
    for (const MenuItem& menu : bar.menus) {
        const glib::GObjectPtr<GMenu> submenu = build_menu(menu.children, keys);
        g_menu_append_submenu(menubar.get(), to_mnemonic_label(menu.label).c_str(),
                              G_MENU_MODEL(submenu.get()));
    }
    gtk_application_set_menubar(application, G_MENU_MODEL(menubar.get()));

    // Lives as long as the application, which keeps the actions.
    auto* about_state = new AboutState{about, nullptr};
    // Names stand without their prefix here: GTK adds "app." for the application's actions and
    // "win." for a window's.
    const GActionEntry entries[] = {
        {"about", show_about, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(application), entries, G_N_ELEMENTS(entries),
                                    about_state);
    // A table of its own, since all entries of one call share their data and quit needs the
    // application.
    const GActionEntry quit_entry[] = {{"quit", quit, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(application), quit_entry, 1, application);

    for (const auto& [action, key] : keys.by_action) {
        const char* accelerators[] = {key.c_str(), nullptr};
        // This replaces the action's earlier accelerators, so of two entries with the same action
        // the later one's key remains.
        gtk_application_set_accels_for_action(application, action.c_str(), accelerators);
    }
}

void add_window_actions(GtkApplicationWindow* window, WebKitWebView* view) {
    // Stored without a reference, so the view has to live as long as the window's editing actions
    // can run.
    g_object_set_data(G_OBJECT(window), "page-view", view);
    const GActionEntry entries[] = {
        {"close", close_window, nullptr, nullptr, nullptr, {}},
        {"minimize", minimize, nullptr, nullptr, nullptr, {}},
        {"zoom", zoom, nullptr, nullptr, nullptr, {}},
        {"toggle-fullscreen", toggle_fullscreen, nullptr, nullptr, nullptr, {}},
        {"undo", edit<undo_command>, nullptr, nullptr, nullptr, {}},
        {"redo", edit<redo_command>, nullptr, nullptr, nullptr, {}},
        {"cut", edit<cut_command>, nullptr, nullptr, nullptr, {}},
        {"copy", edit<copy_command>, nullptr, nullptr, nullptr, {}},
        {"paste", edit<paste_command>, nullptr, nullptr, nullptr, {}},
        {"select-all", edit<select_all_command>, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(window), entries, G_N_ELEMENTS(entries), window);
}

} // namespace runtime::gtk4
