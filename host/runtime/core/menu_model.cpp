/*
 * Builds the default menu bar as a model free of any toolkit, and holds the text conversions
 * needed to show it. Labels mark their access key with "&", which is either stripped or turned
 * into the "_" form; accelerators are texts that can be parsed into flags and a key and written
 * back. The options of the about dialog are put together here too, from the package, the
 * configuration and the desktop's conventions.
 */
#include "runtime/menu.hpp"

#include <utility>

namespace runtime {

namespace {

constexpr std::string_view whitespace = " \t\n\r\f\v";

[[nodiscard]] std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(whitespace);
    // Blank text has to leave here: `substr` throws when it is given `npos` as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(whitespace);
    return std::string(text.substr(first, last - first + 1));
}

// "About " + Name and its siblings: an empty or blank name leaves just the verb.
[[nodiscard]] std::string with_name(std::string_view verb, std::string_view name) {
    std::string label(verb);
    label += ' ';
    label += name;
    return trimmed(label);
}

// Shared by the File and Window menus, so that both show the same label and key.
[[nodiscard]] MenuItem close_window_item() {
    return MenuItem::command("C&lose Window", MenuAction::CloseWindow, "CmdOrCtrl+W");
}

[[nodiscard]] MenuItem window_menu() {
    return MenuItem::submenu(
        "Window",
        {
            MenuItem::command("&Minimize", MenuAction::Minimize, "CmdOrCtrl+M"),
            MenuItem::command("Zoom", MenuAction::Zoom),
            MenuItem::separator(),
            close_window_item(),
        },
        MenuRole::Window);
}

// Has no entries of its own; the role is what sets it apart from an ordinary empty submenu.
[[nodiscard]] MenuItem help_menu() {
    return MenuItem::submenu("Help", {}, MenuRole::Help);
}

// The menu's own label is the name as given, while the labels made by `with_name` are trimmed. An
// empty name therefore leaves this menu without a label but its entries readable.
[[nodiscard]] MenuItem application_menu(std::string_view name) {
    return MenuItem::submenu(
        std::string(name),
        {
            MenuItem::command(with_name("About", name), MenuAction::About),
            MenuItem::separator(),
            MenuItem::command("Services", MenuAction::Services),
            MenuItem::separator(),
            MenuItem::command(with_name("Hide", name), MenuAction::Hide, "CmdOrCtrl+H"),
            MenuItem::command("Hide Others", MenuAction::HideOthers, "Alt+CmdOrCtrl+H"),
            MenuItem::separator(),
            MenuItem::command(with_name("Quit", name), MenuAction::Quit, "CmdOrCtrl+Q"),
        },
        MenuRole::Application);
}

[[nodiscard]] MenuItem file_menu() {
    return MenuItem::submenu("File", {close_window_item()});
}

[[nodiscard]] MenuItem edit_menu() {
    return MenuItem::submenu(
        "Edit", {
                    MenuItem::command("Undo", MenuAction::Undo, "CmdOrCtrl+Z"),
                    MenuItem::command("Redo", MenuAction::Redo, "CmdOrCtrl+Shift+Z"),
                    MenuItem::separator(),
                    MenuItem::command("Cu&t", MenuAction::Cut, "CmdOrCtrl+X"),
                    MenuItem::command("&Copy", MenuAction::Copy, "CmdOrCtrl+C"),
                    MenuItem::command("&Paste", MenuAction::Paste, "CmdOrCtrl+V"),
                    MenuItem::command("Select &All", MenuAction::SelectAll, "CmdOrCtrl+A"),
                });
}

[[nodiscard]] MenuItem view_menu() {
    return MenuItem::submenu("View",
                             {MenuItem::command("Toggle Full Screen", MenuAction::ToggleFullScreen,
                                                "Ctrl+CmdOrCtrl+F")});
}

} // namespace

MenuItem MenuItem::command(std::string label, MenuAction action,
                           std::optional<std::string> accelerator) {
    MenuItem item;
    item.kind = Kind::Action;
    item.label = std::move(label);
    item.action = action;
    item.accelerator = std::move(accelerator);
    return item;
}

// Relies on a default-made `MenuItem` being a separator, so the defaults of that type cannot
// change without changing this.
MenuItem MenuItem::separator() {
    return MenuItem{};
}

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> children, MenuRole role) {
    MenuItem item;
    item.kind = Kind::Submenu;
    item.label = std::move(label);
    item.role = role;
    item.children = std::move(children);
    return item;
}

// Only the application menu depends on the package, and only on its name; the other five are the
// same for every program.
MenuBar build_default_menu(const PackageFacts& package) {
    // Made in the order the platforms register them (window and help menus first), then placed
    // in the order the bar shows them.
    MenuItem window = window_menu();
    MenuItem help = help_menu();
    MenuItem application = application_menu(package.name);
    MenuItem file = file_menu();
    MenuItem edit = edit_menu();
    MenuItem view = view_menu();

    MenuBar bar;
    bar.menus.reserve(6);
    bar.menus.push_back(std::move(application));
    bar.menus.push_back(std::move(file));
    bar.menus.push_back(std::move(edit));
    bar.menus.push_back(std::move(view));
    bar.menus.push_back(std::move(window));
    bar.menus.push_back(std::move(help));
    return bar;
}

// Drops each single "&", also one at the end, and turns "&&" into one literal "&": "C&lose"
// becomes "Close" and "A && B" becomes "A & B".
std::string strip_access_keys(std::string_view label) {
    std::string plain;
    plain.reserve(label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '&') {
            plain += label[i];
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            plain += '&';
            // Steps over the second "&" of the pair, which would otherwise be read as a marker of
            // its own.
            ++i;
        }
    }
    return plain;
}

// Rewrites "&" markers as "_" markers: "C&lose" becomes "C_lose" and "A&&B" becomes "A&B". An
// underscore that is already in the label is doubled so that it is shown rather than taken as a
// marker: "a_b" becomes "a__b", and "&_x" becomes "__x".
std::string to_mnemonic_label(std::string_view label) {
    std::string mnemonic;
    mnemonic.reserve(label.size() + 2);
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = label[i];
        if (c == '_') {
            mnemonic += "__";
        } else if (c != '&') {
            mnemonic += c;
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            mnemonic += '&';
            ++i;
        } else if (i + 1 < label.size() && label[i + 1] != '_') {
            // A marker before an underscore (or at the end) has nothing it could underline, so
            // it is dropped like on platforms without access keys.
            mnemonic += '_';
        }
    }
    return mnemonic;
}

// Cuts one modifier off the front at each "+" and takes what is left as the key:
// "CmdOrCtrl+Shift+Z" sets two flags and leaves "Z". Modifiers may come in any order but must be
// spelled exactly as below. The key itself is not checked, so any text without a "+" parses as a
// key.
std::optional<Accelerator> parse_accelerator(std::string_view text) {
    Accelerator accelerator;
    while (true) {
        const auto plus = text.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string_view modifier = text.substr(0, plus);
        bool* flag = nullptr;
        if (modifier == "CmdOrCtrl") {
            flag = &accelerator.command_or_control;
        } else if (modifier == "Cmd") {
            flag = &accelerator.command;
        } else if (modifier == "Ctrl") {
            flag = &accelerator.control;
        } else if (modifier == "Shift") {
            flag = &accelerator.shift;
        } else if (modifier == "Alt") {
            flag = &accelerator.alt;
        }
        // Refuses an unknown modifier and one named twice. The plus key cannot be written as "+"
        // either: "Ctrl++" leaves "+" after the first cut, whose modifier is empty.
        if (flag == nullptr || *flag) {
            return std::nullopt;
        }
        *flag = true;
        text.remove_prefix(plus + 1);
    }
    // A text that is empty or ends in "+", such as "Ctrl+", has no key.
    if (text.empty()) {
        return std::nullopt;
    }
    accelerator.key = std::string(text);
    return accelerator;
}

// Writes the modifiers in the fixed order of the table, whatever order they were parsed in, so
// "Shift+Ctrl+A" comes back as "Ctrl+Shift+A". With `command_or_control` replaced by `command`,
// "Alt+CmdOrCtrl+H" comes back as "Alt+Cmd+H".
std::string accelerator_text(const Accelerator& accelerator) {
    std::string text;
    const std::pair<bool, std::string_view> modifiers[] = {
        {accelerator.control, "Ctrl+"},
        {accelerator.alt, "Alt+"},
        {accelerator.shift, "Shift+"},
        {accelerator.command, "Cmd+"},
        {accelerator.command_or_control, "CmdOrCtrl+"},
    };
    for (const auto& [held, name] : modifiers) {
        if (held) {
            text += name;
        }
    }
    return text + accelerator.key;
}

// Under the Linux conventions the options point at the caller's `window_icon`, which has to
// outlive them. Under the macOS conventions there is no icon and the dialog is not modal.
AboutOptions about_options(const PackageFacts& package, const AppConfig& config,
                           MenuConventions conventions, const IconImage& window_icon) {
    const bool linux_desktop = conventions == MenuConventions::Linux;
    return AboutOptions{
        .name = package.name,
        .version = package.version.to_string(),
        .copyright = config.bundle.copyright,
        .icon = linux_desktop ? &window_icon : nullptr,
        .modal = linux_desktop,
    };
}

} // namespace runtime
