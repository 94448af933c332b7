/*
 * Turns the program's menu items into a GMenu model and gives the window the actions that model's
 * entries name. The two sides meet only in the strings of action_name, so an entry works when its
 * name matches an action registered under the same scope. Both ask desktop_menu_entry what the
 * desktop shows, which keeps them in step. Keys are gathered on the way into one map, shared by
 * the whole menu tree.
 */
#include "application_menu.hpp"

#include <algorithm>
#include <cctype>

namespace runtime::glib {

namespace {

// The GAction that carries out each of the model's actions, and its scope.
struct ActionName {
    MenuAction action;
    std::string_view scope;
    const char* name;
};

// Each scope here is three letters long; add_window_actions relies on that when it cuts the prefix
// off at a fixed position.
constexpr ActionName action_names[] = {
    {MenuAction::About, "app", "about"},
    {MenuAction::Hide, "win", "hide"},
    {MenuAction::Quit, "app", "quit"},
    {MenuAction::CloseWindow, "win", "close"},
    {MenuAction::Undo, "win", "undo"},
    {MenuAction::Redo, "win", "redo"},
    {MenuAction::Cut, "win", "cut"},
    {MenuAction::Copy, "win", "copy"},
    {MenuAction::Paste, "win", "paste"},
    {MenuAction::SelectAll, "win", "select-all"},
    {MenuAction::ToggleFullScreen, "win", "fullscreen"},
    {MenuAction::Minimize, "win", "minimize"},
    {MenuAction::Zoom, "win", "zoom"},
};

} // namespace

std::optional<std::string> action_name(MenuAction action) {
    for (const ActionName& entry : action_names) {
        if (entry.action == action) {
            return std::string(entry.scope) + "." + entry.name;
        }
    }
    return std::nullopt;
}

void add_window_actions(GActionMap* window, WindowHandler (*handler_for)(MenuAction)) {
    std::vector<GActionEntry> entries;
    std::vector<std::string> names;
    // The entries point into the names, which never move once reserved.
    names.reserve(std::size(window_actions));
    for (const MenuAction action : window_actions) {
        const auto entry = desktop_menu_entry(platform_menu_conventions(), action, std::nullopt);
        const WindowHandler handler = entry ? handler_for(entry->runs) : nullptr;
        const std::optional<std::string> name = action_name(action);
        if (handler != nullptr && name) {
            // "win.hide" → "hide"
            names.push_back(name->substr(4));
            entries.push_back({names.back().c_str(), handler, nullptr, nullptr, nullptr, {}});
        }
    }
    g_action_map_add_action_entries(window, entries.data(), static_cast<gint>(entries.size()),
                                    window);
}

std::optional<std::string> gtk_accelerator(std::string_view text) {
    const std::optional<Accelerator> parsed = parse_accelerator(text);
    if (!parsed || parsed->command_or_control || parsed->command) {
        return std::nullopt;
    }
    // The modifiers are written in a fixed order, whatever their order in the text, so that
    // build_menu can find a repeated key by comparing strings.
    std::string accelerator;
    if (parsed->control) {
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

GObjectPtr<GMenu> build_menu(const std::vector<MenuItem>& items,
                             AcceleratorsByAction& accelerators) {
    GObjectPtr<GMenu> menu(g_menu_new());
    // Starts with one open section, so that back() is valid before any separator; entries always
    // go to the last section.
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
            const auto entry =
                desktop_menu_entry(platform_menu_conventions(), *item.action, item.accelerator);
            // A name is only looked up when there is an entry, so past the check below `entry` can
            // be dereferenced.
            const std::optional<std::string> name =
                entry ? action_name(*item.action) : std::nullopt;
            if (!name) {
                break;
            }
            const std::string& detailed = *name;
            g_menu_append(sections.back().get(), to_mnemonic_label(item.label).c_str(),
                          detailed.c_str());
            if (entry->accelerator) {
                if (auto key = gtk_accelerator(*entry->accelerator)) {
                    // The list is created only once a key has been translated, so an action
                    // without a usable key gets no element in the map.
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
    // A single filled section is returned as the menu itself, without a section around it: About,
    // a separator and Services give a flat menu with About alone, as Services has no action name.
    // `filled` only borrows its pointers, so share takes a reference that outlives `sections`.
    // With nothing filled, the empty `menu` is returned.
    if (filled.size() == 1) {
        return GObjectPtr<GMenu>::share(filled.front());
    }
    for (GMenu* section : filled) {
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section));
    }
    return menu;
}

} // namespace runtime::glib
