/*
 * Checks how a menu described without reference to a toolkit becomes a GMenu. Keys are translated
 * to GTK's accelerator syntax, actions to names scoped by "app." or "win.", and runs of entries
 * between separators to sections. build_menu brings these together: it returns the menu and adds
 * the shortcuts, by action name, to a map the caller passes in, so one map can gather the keys of
 * several menus.
 */
#include "glib/application_menu.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace runtime::glib {
namespace {

struct KeyCase {
    const char* model;
    std::optional<std::string> gtk;
};

TEST(ApplicationMenu, WritesTheDesktopsKeysInGtksSyntaxAndRefusesWhatNoLinuxDesktopTypes) {
    const KeyCase cases[] = {
        {"Ctrl+Q", "<Control>q"},
        {"Ctrl+Shift+Z", "<Control><Shift>z"},
        {"Alt+F4", "<Alt>F4"},
        {"F11", "F11"},
        // The desktop puts every key in its own modifiers first; these never reach GTK.
        {"CmdOrCtrl+Q", std::nullopt},
        {"Cmd+H", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"", std::nullopt},
    };
    // Modifiers go into angle brackets in the order given and a letter turns lower case, so
    // "Ctrl+Shift+Z" gives "<Control><Shift>z", while F4 keeps its capital. A modifier with no key
    // after it gives nothing.
    for (const KeyCase& key : cases) {
        EXPECT_EQ(gtk_accelerator(key.model), key.gtk) << key.model;
    }
}

TEST(ApplicationMenu, NamesEachActionInTheScopeThatCarriesItOutAndNoneWhereGtkHasNothing) {
    EXPECT_EQ(action_name(MenuAction::About), "app.about");
    EXPECT_EQ(action_name(MenuAction::Quit), "app.quit");
    // Named by the entry, not by what it runs on Linux (Hide minimizes): each keeps its key.
    EXPECT_EQ(action_name(MenuAction::Hide), "win.hide");
    EXPECT_EQ(action_name(MenuAction::Minimize), "win.minimize");
    EXPECT_EQ(action_name(MenuAction::SelectAll), "win.select-all");
    EXPECT_EQ(action_name(MenuAction::Services), std::nullopt);
    EXPECT_EQ(action_name(MenuAction::HideOthers), std::nullopt);
    for (const MenuAction action : window_actions) {
        // An action without a name fails here too: value_or makes it "", in which "win." is not
        // found. Starting rfind at 0 accepts the prefix only at the very front.
        EXPECT_EQ(action_name(action).value_or("").rfind("win.", 0), 0U);
    }
}

// What a GMenu holds at `index`: its label and action, or the section it links to.
std::string attribute(GMenuModel* menu, int index, const char* name) {
    gchar* value = nullptr;
    // FALSE covers an attribute that is absent or not a string, and value is then left null. On
    // success GLib hands over a copy, which has to be freed once the text is taken.
    if (g_menu_model_get_item_attribute(menu, index, name, "s", &value) == FALSE) {
        return "";
    }
    std::string text(value);
    g_free(value);
    return text;
}

GObjectPtr<GMenuModel> section(GMenuModel* menu, int index) {
    // The link comes back as a reference the caller owns, or null where the item links to no
    // section; the tests rely on both.
    return GObjectPtr<GMenuModel>(g_menu_model_get_item_link(menu, index, G_MENU_LINK_SECTION));
}

TEST(ApplicationMenu, GroupsEntriesBetweenSeparatorsIntoSectionsAndDropsTheEmptiedOnes) {
    const std::vector<MenuItem> items = {
        MenuItem::command("&About", MenuAction::About),
        MenuItem::separator(),
        // Nothing on Linux: its section goes with it.
        MenuItem::command("Services", MenuAction::Services),
        MenuItem::separator(),
        MenuItem::command("&Close Window", MenuAction::CloseWindow, "CmdOrCtrl+W"),
        MenuItem::command("&Quit", MenuAction::Quit, "CmdOrCtrl+Q"),
    };
    AcceleratorsByAction keys;
    const GObjectPtr<GMenu> menu = build_menu(items, keys);
    auto* model = G_MENU_MODEL(menu.get());

    // Two separators make three groups, but Services has no action on Linux, so the middle group
    // is empty and two sections remain.
    ASSERT_EQ(g_menu_model_get_n_items(model), 2);
    const GObjectPtr<GMenuModel> first = section(model, 0);
    const GObjectPtr<GMenuModel> last = section(model, 1);
    ASSERT_TRUE(first && last);
    ASSERT_EQ(g_menu_model_get_n_items(first.get()), 1);
    // The "&" that marks the mnemonic letter becomes GTK's "_".
    EXPECT_EQ(attribute(first.get(), 0, G_MENU_ATTRIBUTE_LABEL), "_About");
    EXPECT_EQ(attribute(first.get(), 0, G_MENU_ATTRIBUTE_ACTION), "app.about");
    ASSERT_EQ(g_menu_model_get_n_items(last.get()), 2);
    EXPECT_EQ(attribute(last.get(), 0, G_MENU_ATTRIBUTE_ACTION), "win.close");
    EXPECT_EQ(attribute(last.get(), 1, G_MENU_ATTRIBUTE_LABEL), "_Quit");
    // About has no key and so no entry. "CmdOrCtrl+Q" arrives as "<Control>q", although
    // gtk_accelerator refuses it unresolved.
    EXPECT_EQ(keys,
              (AcceleratorsByAction{{"app.quit", {"<Control>q"}}, {"win.close", {"<Control>w"}}}));
}

TEST(ApplicationMenu, GivesOneSectionsEntriesDirectlyAndAnActionInTwoMenusOneKey) {
    AcceleratorsByAction keys;
    const std::vector<MenuItem> file = {
        MenuItem::command("&Close Window", MenuAction::CloseWindow, "CmdOrCtrl+W")};
    const std::vector<MenuItem> window = {
        MenuItem::command("&Minimize", MenuAction::Minimize, "CmdOrCtrl+M"),
        MenuItem::command("&Close Window", MenuAction::CloseWindow, "CmdOrCtrl+W")};
    const GObjectPtr<GMenu> first = build_menu(file, keys);
    // The same map goes through both calls, so the second meets the win.close entry the first left
    // there.
    const GObjectPtr<GMenu> second = build_menu(window, keys);

    auto* model = G_MENU_MODEL(second.get());
    ASSERT_EQ(g_menu_model_get_n_items(model), 2);
    EXPECT_EQ(attribute(model, 0, G_MENU_ATTRIBUTE_ACTION), "win.minimize");
    // With no separator the entries sit in the menu itself, so item 0 is Minimize and links to no
    // section.
    EXPECT_FALSE(section(model, 0));
    EXPECT_EQ(g_menu_model_get_n_items(G_MENU_MODEL(first.get())), 1);
    // Close Window is in both menus, yet its accelerator is listed once, not twice.
    EXPECT_EQ(keys, (AcceleratorsByAction{{"win.close", {"<Control>w"}},
                                          {"win.minimize", {"<Control>m"}}}));
}

} // namespace
} // namespace runtime::glib
