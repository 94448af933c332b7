/*
 * Checks the menu model in the steps a desktop's menu is made from it. build_default_menu turns a
 * package's name into a bar of menus, whose labels, actions and shortcuts are compared with tables
 * written out in full. The labels then go through the two access key forms, the shortcuts through
 * the parser and back to text, and action and shortcut together through desktop_menu_entry, which
 * answers what a given desktop shows and runs, or that it leaves the entry out. The about panel's
 * options are checked last. Each test builds its own bar, and what the tests share is constant.
 */
#include "runtime/menu.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace runtime {
namespace {

// Only the name varies between tests. The version set here comes back as 1.5.3 in the about
// panel's test.
PackageFacts package_named(std::string name) {
    PackageFacts package;
    package.name = std::move(name);
    package.version.major = 1;
    package.version.minor = 5;
    package.version.patch = 3;
    package.authors = "you";
    package.description = "A desktop application";
    package.crate_name = "app";
    return package;
}

// One row per entry, so a whole menu compares in one readable table.
struct Row {
    std::string label;
    // Empty for a separator, which runs nothing.
    std::optional<MenuAction> action;
    // The shortcut as text, empty when the entry has none.
    std::optional<std::string> accelerator;

    // Lets whole vectors of rows be compared in one expectation.
    friend bool operator==(const Row&, const Row&) = default;
    // GoogleTest finds this operator through the type and prints a readable row when a comparison
    // fails, where it would otherwise print raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
        out << '"' << row.label << '"';
        if (row.action) {
            // A scoped enum has no stream output of its own, so the action shows as its number.
            out << " action " << static_cast<int>(*row.action);
        }
        return out << ' ' << row.accelerator.value_or("(no shortcut)");
    }
};

// The dashes are a marker of these tests, put in place of whatever label the model's separator
// carries, so that expected and actual rows match.
const Row separator{"---", std::nullopt, std::nullopt};

// Flattens one menu into rows in the order of its entries, keeping the labels as stored, with
// their access key marks.
std::vector<Row> rows_of(const MenuItem& menu) {
    std::vector<Row> rows;
    for (const MenuItem& item : menu.children) {
        // This has to be an EXPECT: an ASSERT returns without a value and does not compile in a
        // function that returns one. A nested submenu fails the test and is still added as an
        // ordinary row.
        EXPECT_NE(item.kind, MenuItem::Kind::Submenu) << "no nested submenus in " << menu.label;
        if (item.kind == MenuItem::Kind::Separator) {
            rows.push_back(separator);
        } else {
            rows.push_back({item.label, item.action, item.accelerator});
        }
    }
    return rows;
}

// The result refers into the bar, so the bar must outlive it; callers keep it in a local variable
// and never pass a temporary.
const MenuItem& menu_titled(const MenuBar& bar, std::string_view title) {
    for (const MenuItem& menu : bar.menus) {
        if (menu.label == title) {
            return menu;
        }
    }
    // Without a match there is nothing to refer to. GoogleTest reports the exception as a failure
    // of the running test.
    throw std::runtime_error("no menu " + std::string(title));
}

TEST(DefaultMenu, BarHoldsTheSixMenusInOrderWithTheirRoles) {
    const MenuBar bar = build_default_menu(package_named("tavroOVAMI"));

    struct Expected {
        std::string title;
        MenuRole role;
    };
    const std::vector<Expected> expected = {
        {"tavroOVAMI", MenuRole::Application},
        {"File", MenuRole::None},
        {"Edit", MenuRole::None},
        {"View", MenuRole::None},
        {"Window", MenuRole::Window},
        {"Help", MenuRole::Help},
    };
    // This must stop the test on a mismatch, because the loop below uses the expected count to
    // index the bar's menus.
    ASSERT_EQ(bar.menus.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bar.menus[i].kind, MenuItem::Kind::Submenu) << i;
        EXPECT_EQ(bar.menus[i].label, expected[i].title) << i;
        EXPECT_EQ(bar.menus[i].role, expected[i].role) << expected[i].title;
        // Shortcuts belong to entries; the title of a menu has none.
        EXPECT_FALSE(bar.menus[i].accelerator) << expected[i].title;
    }
}

TEST(DefaultMenu, EveryMenuHasItsEntriesInOrderWithTheirShortcuts) {
    const MenuBar bar = build_default_menu(package_named("tavroOVAMI"));

    struct Case {
        std::string menu;
        std::vector<Row> rows;
    };
    // Shortcuts stand here as the model stores them, with CmdOrCtrl not yet settled as Control or
    // Command; desktop_menu_entry does that later. An ampersand marks the letter after it as the
    // access key.
    const std::vector<Case> cases = {
        {"tavroOVAMI",
         {
             {"About tavroOVAMI", MenuAction::About, std::nullopt},
             separator,
             {"Services", MenuAction::Services, std::nullopt},
             separator,
             {"Hide tavroOVAMI", MenuAction::Hide, "CmdOrCtrl+H"},
             {"Hide Others", MenuAction::HideOthers, "Alt+CmdOrCtrl+H"},
             separator,
             {"Quit tavroOVAMI", MenuAction::Quit, "CmdOrCtrl+Q"},
         }},
        {"File", {{"C&lose Window", MenuAction::CloseWindow, "CmdOrCtrl+W"}}},
        {"Edit",
         {
             {"Undo", MenuAction::Undo, "CmdOrCtrl+Z"},
             {"Redo", MenuAction::Redo, "CmdOrCtrl+Shift+Z"},
             separator,
             {"Cu&t", MenuAction::Cut, "CmdOrCtrl+X"},
             {"&Copy", MenuAction::Copy, "CmdOrCtrl+C"},
             {"&Paste", MenuAction::Paste, "CmdOrCtrl+V"},
             {"Select &All", MenuAction::SelectAll, "CmdOrCtrl+A"},
         }},
        {"View", {{"Toggle Full Screen", MenuAction::ToggleFullScreen, "Ctrl+CmdOrCtrl+F"}}},
        {"Window",
         {
             {"&Minimize", MenuAction::Minimize, "CmdOrCtrl+M"},
             {"Zoom", MenuAction::Zoom, std::nullopt},
             separator,
             {"C&lose Window", MenuAction::CloseWindow, "CmdOrCtrl+W"},
         }},
        {"Help", {}},
    };
    for (const Case& c : cases) {
        // Menus are looked up by title, so a failure names the menu; their order in the bar is
        // checked by the test above.
        EXPECT_EQ(rows_of(menu_titled(bar, c.menu)), c.rows) << c.menu;
    }
}

TEST(DefaultMenu, FileHoldsOnlyTheEntryThatAlsoEndsTheWindowMenu) {
    const MenuBar bar = build_default_menu(package_named("tavroOVAMI"));
    const MenuItem& file = menu_titled(bar, "File");
    const MenuItem& window = menu_titled(bar, "Window");

    ASSERT_EQ(file.children.size(), 1u);
    // Both checks stop the test, since front and back of an empty vector are undefined.
    ASSERT_FALSE(window.children.empty());
    // Compares the two entries whole, not just their labels, so closing the window is the same
    // entry in both menus.
    EXPECT_EQ(file.children.front(), window.children.back());
    EXPECT_EQ(strip_access_keys(file.children.front().label), "Close Window");
    EXPECT_TRUE(menu_titled(bar, "Help").children.empty());
}

TEST(DefaultMenu, ShortcutsAreUniqueAndAllParse) {
    const MenuBar bar = build_default_menu(package_named("tavroOVAMI"));
    // Every shortcut met so far with its action, across all menus, since a shortcut has to be
    // unique in the whole bar.
    std::vector<std::pair<std::string, MenuAction>> seen;
    for (const MenuItem& menu : bar.menus) {
        for (const MenuItem& item : menu.children) {
            if (!item.accelerator) {
                // Passes over separators and entries such as Zoom that have no shortcut.
                continue;
            }
            EXPECT_TRUE(parse_accelerator(*item.accelerator)) << *item.accelerator;
            for (const auto& [accelerator, action] : seen) {
                // "Close Window" appears twice with one shortcut; no two actions share one.
                if (accelerator == *item.accelerator) {
                    // CmdOrCtrl+W comes up under File and again under Window, and passes because
                    // both close the window. Any other repeat would pair two different actions and
                    // fail.
                    EXPECT_EQ(action, item.action) << accelerator;
                }
            }
            // Taking the action without a check relies on every entry with a shortcut having one,
            // as in the table of the test above.
            seen.emplace_back(*item.accelerator, *item.action);
        }
    }
}

// The name goes into three labels, with white space at its end cut off; a name of nothing but
// white space leaves the bare verb, without a space after it.
TEST(DefaultMenu, NamedLabelsFollowTheName) {
    struct Case {
        std::string name;
        std::string about, hide, quit; // as stored
        std::string plain_about;       // without access keys
        std::string mnemonic_about;    // in mnemonic form
    };
    // The name's ampersands are read as access key marks like any others. R&D therefore shows as
    // RD in plain form and as R_D in mnemonic form, while a doubled ampersand shows as one. An
    // underscore is doubled in mnemonic form only, where a single one would mark a letter.
    const std::vector<Case> cases = {
        {"tavroOVAMI", "About tavroOVAMI", "Hide tavroOVAMI", "Quit tavroOVAMI", "About tavroOVAMI",
         "About tavroOVAMI"},
        {"", "About", "Hide", "Quit", "About", "About"},
        {"   ", "About", "Hide", "Quit", "About", "About"},
        {"Calc \t\n", "About Calc", "Hide Calc", "Quit Calc", "About Calc", "About Calc"},
        {"R&D", "About R&D", "Hide R&D", "Quit R&D", "About RD", "About R_D"},
        {"Tom && Jerry", "About Tom && Jerry", "Hide Tom && Jerry", "Quit Tom && Jerry",
         "About Tom & Jerry", "About Tom & Jerry"},
        {"my_calc", "About my_calc", "Hide my_calc", "Quit my_calc", "About my_calc",
         "About my__calc"},
    };
    for (const Case& c : cases) {
        const MenuBar bar = build_default_menu(package_named(c.name));
        const std::vector<MenuItem>& app = bar.menus.front().children;
        // The indexes below count separators too: About is 0, Hide is 4 and Quit is 7. The check
        // must stop the test before a shorter menu is indexed.
        ASSERT_EQ(app.size(), 8u) << c.name;
        EXPECT_EQ(app[0].label, c.about) << '"' << c.name << '"';
        EXPECT_EQ(app[4].label, c.hide) << '"' << c.name << '"';
        EXPECT_EQ(app[7].label, c.quit) << '"' << c.name << '"';
        EXPECT_EQ(strip_access_keys(app[0].label), c.plain_about) << '"' << c.name << '"';
        EXPECT_EQ(to_mnemonic_label(app[0].label), c.mnemonic_about) << '"' << c.name << '"';
    }
}

// Labels are read from left to right: two ampersands make one literal one, a single one marks the
// next character, and one at the very end is dropped. In &&&Copy the first two become & and the
// third marks the C, which gives &_Copy. The label &_x gives two underscores and not three, which
// a mnemonic label shows as a plain _x.
TEST(AccessKeys, BothPlatformFormsOfEachLabel) {
    struct Case {
        std::string stored;
        std::string plain;    // platforms without access keys
        std::string mnemonic; // platforms with underscore mnemonics
    };
    const std::vector<Case> cases = {
        {"&Copy", "Copy", "_Copy"},
        {"Cu&t", "Cut", "Cu_t"},
        {"&Paste", "Paste", "_Paste"},
        {"Select &All", "Select All", "Select _All"},
        {"&Minimize", "Minimize", "_Minimize"},
        {"C&lose Window", "Close Window", "C_lose Window"},
        {"Zoom", "Zoom", "Zoom"},
        {"", "", ""},
        {"Salt && Pepper", "Salt & Pepper", "Salt & Pepper"},
        {"&&Copy", "&Copy", "&Copy"},
        {"&&&Copy", "&Copy", "&_Copy"},
        {"Copy&", "Copy", "Copy"},
        {"snake_case", "snake_case", "snake__case"},
        {"&_x", "_x", "__x"},
        {"__", "__", "____"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_access_keys(c.stored), c.plain) << '"' << c.stored << '"';
        EXPECT_EQ(to_mnemonic_label(c.stored), c.mnemonic) << '"' << c.stored << '"';
    }
}

// The key comes last, after any number of modifiers, each at most once and spelled with exact
// case. CmdOrCtrl, Ctrl and Cmd are three separate modifiers, so Ctrl+CmdOrCtrl+F is valid while
// Cmd+Cmd+F is not. An empty part before or after a plus makes the whole text invalid.
TEST(Accelerators, ParsesModifiersInAnyOrderAndRejectsMalformedText) {
    struct Case {
        std::string text;
        std::optional<Accelerator> parsed;
    };
    // The designated initializers must follow the order in which Accelerator declares its fields,
    // which is not the order of the text.
    const std::vector<Case> cases = {
        {"CmdOrCtrl+Q", Accelerator{.command_or_control = true, .key = "Q"}},
        {"CmdOrCtrl+Shift+Z", Accelerator{.command_or_control = true, .shift = true, .key = "Z"}},
        {"Alt+CmdOrCtrl+H", Accelerator{.command_or_control = true, .alt = true, .key = "H"}},
        {"Ctrl+CmdOrCtrl+F", Accelerator{.command_or_control = true, .control = true, .key = "F"}},
        {"Shift+Alt+Ctrl+F11",
         Accelerator{.control = true, .shift = true, .alt = true, .key = "F11"}},
        {"Ctrl+Cmd+F", Accelerator{.command = true, .control = true, .key = "F"}},
        {"Cmd+Cmd+F", std::nullopt},
        {"F11", Accelerator{.key = "F11"}},
        {"", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},
        {"+Q", std::nullopt},
        {"CmdOrCtrl+CmdOrCtrl+Q", std::nullopt},
        {"Hyper+Q", std::nullopt},
        {"cmdorctrl+Q", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_accelerator(c.text), c.parsed) << '"' << c.text << '"';
        // Written back, every key reads the same again.
        if (c.parsed) {
            // Compares parsed values and not texts, because writing back may put the modifiers in
            // another order.
            EXPECT_EQ(parse_accelerator(accelerator_text(*c.parsed)), c.parsed) << c.text;
        }
    }
    // The modifiers are written in an order of their own: here Cmd moves from the front to just
    // before the key, and Ctrl from the back to the front.
    EXPECT_EQ(accelerator_text(*parse_accelerator("Cmd+Shift+Alt+Ctrl+F")), "Ctrl+Alt+Shift+Cmd+F");
}

// C++ cannot walk through an enum, so the actions are listed by hand. An action added to
// MenuAction is covered by the loop below only once it is added here too.
constexpr MenuAction every_action[] = {
    MenuAction::About,
    MenuAction::Services,
    MenuAction::Hide,
    MenuAction::HideOthers,
    MenuAction::Quit,
    MenuAction::CloseWindow,
    MenuAction::Undo,
    MenuAction::Redo,
    MenuAction::Cut,
    MenuAction::Copy,
    MenuAction::Paste,
    MenuAction::SelectAll,
    MenuAction::ToggleFullScreen,
    MenuAction::Minimize,
    MenuAction::Zoom,
};

TEST(DesktopMenu, EachDesktopKeepsMapsOrLeavesOutAnEntry) {
    using C = MenuConventions;
    struct Case {
        MenuConventions conventions;
        MenuAction action;
        std::optional<std::string> accelerator;
        // Empty means that the desktop leaves the entry out. That differs from an entry whose
        // accelerator is empty, which is shown without a shortcut.
        std::optional<DesktopMenuEntry> expected;
    };
    const Case cases[] = {
        // Linux desktops have no services menu and hide no application, with or without a key.
        {C::Linux, MenuAction::Services, std::nullopt, std::nullopt},
        {C::Linux, MenuAction::Services, "CmdOrCtrl+S", std::nullopt},
        {C::Linux, MenuAction::HideOthers, "Alt+CmdOrCtrl+H", std::nullopt},
        // Hiding minimizes there, under the entry's own key.
        {C::Linux, MenuAction::Hide, "CmdOrCtrl+H",
         DesktopMenuEntry{MenuAction::Minimize, "Ctrl+H"}},
        {C::Linux, MenuAction::Hide, std::nullopt,
         DesktopMenuEntry{MenuAction::Minimize, std::nullopt}},
        // Full screen takes F11 whatever the model's key.
        {C::Linux, MenuAction::ToggleFullScreen, "Ctrl+CmdOrCtrl+F",
         DesktopMenuEntry{MenuAction::ToggleFullScreen, "F11"}},
        {C::Linux, MenuAction::ToggleFullScreen, std::nullopt,
         DesktopMenuEntry{MenuAction::ToggleFullScreen, "F11"}},
        // The rest keep the model's action and key, the key typed with Control there.
        {C::Linux, MenuAction::Minimize, "CmdOrCtrl+M",
         DesktopMenuEntry{MenuAction::Minimize, "Ctrl+M"}},
        {C::Linux, MenuAction::Copy, "CmdOrCtrl+C", DesktopMenuEntry{MenuAction::Copy, "Ctrl+C"}},
        {C::Linux, MenuAction::Redo, "CmdOrCtrl+Shift+Z",
         DesktopMenuEntry{MenuAction::Redo, "Ctrl+Shift+Z"}},
        {C::Linux, MenuAction::Zoom, std::nullopt,
         DesktopMenuEntry{MenuAction::Zoom, std::nullopt}},
        {C::Linux, MenuAction::Quit, "CmdOrCtrl+Q", DesktopMenuEntry{MenuAction::Quit, "Ctrl+Q"}},
        // A key without CmdOrCtrl stays as it is; so does a text that is no key.
        {C::Linux, MenuAction::Copy, "Alt+F4", DesktopMenuEntry{MenuAction::Copy, "Alt+F4"}},
        {C::Linux, MenuAction::Copy, "Hyper+C", DesktopMenuEntry{MenuAction::Copy, "Hyper+C"}},
        // macOS is what the model follows, its keys typed with Command.
        {C::MacOS, MenuAction::Services, std::nullopt,
         DesktopMenuEntry{MenuAction::Services, std::nullopt}},
        {C::MacOS, MenuAction::HideOthers, "Alt+CmdOrCtrl+H",
         DesktopMenuEntry{MenuAction::HideOthers, "Alt+Cmd+H"}},
        {C::MacOS, MenuAction::Hide, "CmdOrCtrl+H", DesktopMenuEntry{MenuAction::Hide, "Cmd+H"}},
        {C::MacOS, MenuAction::ToggleFullScreen, "Ctrl+CmdOrCtrl+F",
         DesktopMenuEntry{MenuAction::ToggleFullScreen, "Ctrl+Cmd+F"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop_menu_entry(c.conventions, c.action, c.accelerator), c.expected)
            << (c.conventions == C::Linux ? "Linux " : "macOS ") << static_cast<int>(c.action)
            << ' ' << c.accelerator.value_or("(no key)");
    }
    // With one and the same shortcut for each action, an action that macOS would map, drop or give
    // a key of its own stands out.
    for (const MenuAction action : every_action) {
        // The parentheses around the expected entry are needed, because the macro would take the
        // comma inside the braces as the start of another argument.
        EXPECT_EQ(desktop_menu_entry(C::MacOS, action, "CmdOrCtrl+K"),
                  (DesktopMenuEntry{action, "Cmd+K"}))
            << static_cast<int>(action);
    }
}

// The standard menu as this platform's desktop shows it: texts, order and keys of the model, what
// each entry runs, and the entries left out.
TEST(DesktopMenu, TheStandardMenuOnThisPlatform) {
    // The expected table holds for the Linux conventions only, so under any others the test stops
    // here instead of failing row by row.
    ASSERT_EQ(platform_menu_conventions(), MenuConventions::Linux);
    const MenuBar bar = build_default_menu(package_named("tavroOVAMI"));
    std::vector<std::vector<Row>> shown;
    for (const MenuItem& menu : bar.menus) {
        // Adds a list even for a menu that ends up with no rows, so Help still has its place at
        // the end. The reference is good only until the next list is added, and each round takes a
        // new one.
        std::vector<Row>& rows = shown.emplace_back();
        for (const MenuItem& item : menu.children) {
            // Separators have to be handled first: they have no action, and the branch below reads
            // the action without a check.
            if (item.kind == MenuItem::Kind::Separator) {
                rows.push_back(separator);
            } else if (const auto entry = desktop_menu_entry(platform_menu_conventions(),
                                                             *item.action, item.accelerator)) {
                // Takes the label from the model but action and key from the desktop's answer, so
                // "Hide tavroOVAMI" keeps its text and runs Minimize.
                rows.push_back({item.label, entry->runs, entry->accelerator});
            }
        }
    }
    // Two separators stand side by side in the first menu because Services, which was between
    // them, is left out, and no separator goes with it. Hide Others is gone as well.
    const std::vector<std::vector<Row>> expected = {
        {
            {"About tavroOVAMI", MenuAction::About, std::nullopt},
            separator,
            separator,
            {"Hide tavroOVAMI", MenuAction::Minimize, "Ctrl+H"},
            separator,
            {"Quit tavroOVAMI", MenuAction::Quit, "Ctrl+Q"},
        },
        {{"C&lose Window", MenuAction::CloseWindow, "Ctrl+W"}},
        {
            {"Undo", MenuAction::Undo, "Ctrl+Z"},
            {"Redo", MenuAction::Redo, "Ctrl+Shift+Z"},
            separator,
            {"Cu&t", MenuAction::Cut, "Ctrl+X"},
            {"&Copy", MenuAction::Copy, "Ctrl+C"},
            {"&Paste", MenuAction::Paste, "Ctrl+V"},
            {"Select &All", MenuAction::SelectAll, "Ctrl+A"},
        },
        {{"Toggle Full Screen", MenuAction::ToggleFullScreen, "F11"}},
        {
            {"&Minimize", MenuAction::Minimize, "Ctrl+M"},
            {"Zoom", MenuAction::Zoom, std::nullopt},
            separator,
            {"C&lose Window", MenuAction::CloseWindow, "Ctrl+W"},
        },
        {},
    };
    EXPECT_EQ(shown, expected);
}

TEST(AboutPanel, ShowsNameAndDottedVersionAndOnlyAGivenCopyright) {
    AppConfig config;
    const PackageFacts package = package_named("tavroOVAMI");
    const IconImage icon{};

    const AboutOptions about = about_options(package, config, MenuConventions::Linux, icon);
    EXPECT_EQ(about.name, "tavroOVAMI");
    EXPECT_EQ(about.version, "1.5.3");
    EXPECT_EQ(about.copyright, std::nullopt);

    config.bundle.copyright = "© 2024 The maker";
    EXPECT_EQ(about_options(package, config, MenuConventions::Linux, icon).copyright,
              "© 2024 The maker");
}

// macOS's standard panel takes its picture from the bundle and is one panel of its own; the
// Linux desktops have neither, so the panel shows the windows' icon as a modal dialog.
TEST(AboutPanel, ShowsTheWindowsIconAsAModalDialogOnlyOnTheLinuxDesktops) {
    const AppConfig config;
    const PackageFacts package = package_named("tavroOVAMI");
    const IconImage icon{};
    const AboutOptions linux_panel = about_options(package, config, MenuConventions::Linux, icon);
    // Compares addresses: the options point at the caller's image and hold no copy, so the image
    // must live as long as they are used.
    EXPECT_EQ(linux_panel.icon, &icon);
    EXPECT_TRUE(linux_panel.modal);
    const AboutOptions macos_panel = about_options(package, config, MenuConventions::MacOS, icon);
    // A null icon is how the options say that the panel is given no picture.
    EXPECT_EQ(macos_panel.icon, nullptr);
    EXPECT_FALSE(macos_panel.modal);
}

} // namespace
} // namespace runtime
