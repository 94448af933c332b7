#include "gtk_menu.hpp"

#include "glib_ptr.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::gtk {

namespace {

// How the model's entries land on a Linux desktop. The menu model follows the macOS menu;
// entries without a counterpart here are left out, and the rest keep their texts and order:
// - "Services": Linux has no system services menu, so the entry is dropped.
// - "Hide <Name>" (Ctrl+H): hiding an application is not a desktop notion here; the nearest
//   equivalent is minimizing its window, so it runs "win.hide", which iconifies the window.
// - "Hide Others": no desktop lets an application hide the others, so the entry is dropped.
// - "Toggle Full Screen": macOS uses Control+Command+F, which has no twin here; Linux
//   applications use F11 for full screen.
[[nodiscard]] std::optional<std::string_view> action_name(MenuAction action) {
    switch (action) {
    case MenuAction::About:
        return "app.about";
    case MenuAction::Services:
    case MenuAction::HideOthers:
        return std::nullopt;
    case MenuAction::Hide:
        return "win.hide";
    case MenuAction::Quit:
        return "app.quit";
    case MenuAction::CloseWindow:
        return "win.close";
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
    case MenuAction::ToggleFullScreen:
        return "win.fullscreen";
    case MenuAction::Minimize:
        return "win.minimize";
    case MenuAction::Zoom:
        return "win.zoom";
    }
    return std::nullopt;
}

// The model's accelerator in GTK's syntax ("CmdOrCtrl+Shift+Z" → "<Control><Shift>z").
[[nodiscard]] std::optional<std::string> gtk_accelerator(MenuAction action, std::string_view text) {
    if (action == MenuAction::ToggleFullScreen) {
        return "F11";
    }
    const std::optional<Accelerator> parsed = parse_accelerator(text);
    if (!parsed) {
        return std::nullopt;
    }
    std::string accelerator;
    if (parsed->command_or_control || parsed->control) {
        accelerator += "<Control>";
    }
    if (parsed->shift) {
        accelerator += "<Shift>";
    }
    if (parsed->alt) {
        accelerator += "<Alt>";
    }
    if (parsed->key.size() == 1) {
        // GTK names letter keys by their lower-case key symbol.
        accelerator += static_cast<char>(std::tolower(static_cast<unsigned char>(parsed->key[0])));
    } else {
        accelerator += parsed->key;
    }
    return accelerator;
}

using AcceleratorsByAction = std::map<std::string, std::vector<std::string>>;

// GMenu has no separators: entries between two separators form a section, and the menu
// draws a line between sections. Sections left empty by dropped entries vanish.
[[nodiscard]] GObjectPtr<GMenu> build_menu(const std::vector<MenuItem>& items,
                                           AcceleratorsByAction& accelerators) {
    GObjectPtr<GMenu> menu(g_menu_new());
    std::vector<GObjectPtr<GMenu>> sections(1, GObjectPtr<GMenu>(g_menu_new()));
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            sections.emplace_back(g_menu_new());
            break;
        case MenuItem::Kind::Submenu: {
            const GObjectPtr<GMenu> submenu = build_menu(item.children, accelerators);
            g_menu_append_submenu(sections.back().get(), to_mnemonic_label(item.label).c_str(),
                                  G_MENU_MODEL(submenu.get()));
            break;
        }
        case MenuItem::Kind::Action: {
            const std::optional<std::string_view> name = action_name(*item.action);
            if (!name) {
                break;
            }
            const std::string detailed(*name);
            g_menu_append(sections.back().get(), to_mnemonic_label(item.label).c_str(),
                          detailed.c_str());
            if (item.accelerator) {
                if (auto key = gtk_accelerator(*item.action, *item.accelerator)) {
                    auto& keys = accelerators[detailed];
                    if (std::find(keys.begin(), keys.end(), *key) == keys.end()) {
                        keys.push_back(std::move(*key));
                    }
                }
            }
            break;
        }
        }
    }

    std::vector<GMenu*> filled;
    for (const auto& section : sections) {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
            filled.push_back(section.get());
        }
    }
    if (filled.size() == 1) {
        return GObjectPtr<GMenu>::share(filled.front());
    }
    for (GMenu* section : filled) {
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section));
    }
    return menu;
}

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
    if (GtkWindow* parent = gtk_application_get_active_window(target->app)) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
        // The options carry no icon, so the panel shows the application's own, as a system
        // panel would; without one GTK draws its "missing image" placeholder instead.
        if (GdkPixbuf* icon = gtk_window_get_icon(parent)) {
            gtk_about_dialog_set_logo(about, icon);
        }
    }
    // Attached to the application, the panel takes the application's shortcuts (Ctrl+Q quits
    // at any time); its own "win.close" makes Ctrl+W close it, the window that has the keys.
    gtk_window_set_application(GTK_WINDOW(dialog), target->app);
    GObjectPtr<GSimpleActionGroup> panel_actions(g_simple_action_group_new());
    const GActionEntry close_entry[] = {{"close", on_close, nullptr, nullptr, nullptr, {}}};
    g_action_map_add_action_entries(G_ACTION_MAP(panel_actions.get()), close_entry,
                                    G_N_ELEMENTS(close_entry), dialog);
    gtk_widget_insert_action_group(dialog, "win", G_ACTION_GROUP(panel_actions.get()));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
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

// The window is not resizable, and window managers may refuse to maximize a window of fixed
// size; Zoom then leaves it as it is, like zooming a fixed-size window does on macOS.
void on_zoom(GSimpleAction*, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

// Window managers refuse full screen to a window of fixed size (its size hints say it can take
// no other), so a fixed window becomes resizable for its time in full screen and is fixed again
// as soon as it leaves, however it leaves.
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

// The web view the editing actions act on. A weak reference: the view is a child of the
// window and may be gone before the window's actions are.
struct EditingTarget {
    GWeakPtr<WebKitWebView> view;
};

void delete_editing_target(gpointer data) {
    delete static_cast<EditingTarget*>(data);
}

struct EditingCommand {
    const char* action;
    const char* command;
};

constexpr EditingCommand editing_commands[] = {
    {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

// The page's focused field takes the command, as it would take the key press itself.
void on_editing_command(GSimpleAction* action, GVariant*, gpointer data) {
    auto* target = static_cast<EditingTarget*>(data);
    const GObjectPtr<WebKitWebView> view = target->view.lock();
    if (!view) {
        return;
    }
    const std::string_view name = g_action_get_name(G_ACTION(action));
    for (const EditingCommand& entry : editing_commands) {
        if (name == entry.action) {
            webkit_web_view_execute_editing_command(view.get(), entry.command);
            return;
        }
    }
}

} // namespace

void install_menu_bar(GtkApplication* app, const MenuBar& bar, const AboutOptions& about) {
    AcceleratorsByAction accelerators;
    const GObjectPtr<GMenu> menubar(g_menu_new());
    for (const MenuItem& menu : bar.menus) {
        const GObjectPtr<GMenu> submenu = build_menu(menu.children, accelerators);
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
    const GActionEntry window_entries[] = {
        {"close", on_close, nullptr, nullptr, nullptr, {}},
        {"minimize", on_minimize, nullptr, nullptr, nullptr, {}},
        {"hide", on_minimize, nullptr, nullptr, nullptr, {}},
        {"zoom", on_zoom, nullptr, nullptr, nullptr, {}},
        {"fullscreen", on_fullscreen, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(window), window_entries,
                                    G_N_ELEMENTS(window_entries), window);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), nullptr);

    auto* target = new EditingTarget{GWeakPtr<WebKitWebView>(view)};
    g_object_set_data_full(G_OBJECT(window), "runtime-editing-target", target,
                           delete_editing_target);
    std::vector<GActionEntry> editing_entries;
    for (const EditingCommand& entry : editing_commands) {
        editing_entries.push_back(
            {entry.action, on_editing_command, nullptr, nullptr, nullptr, {}});
    }
    g_action_map_add_action_entries(G_ACTION_MAP(window), editing_entries.data(),
                                    static_cast<gint>(editing_entries.size()), target);
}

} // namespace runtime::gtk
