/*
 * Connects window actions to WebKit's editing commands through one table, which serves both to
 * register the actions and to find the command when one is activated. All the actions share one
 * handler and one weak pointer to the view, which the window owns.
 */
#include "editing_actions.hpp"

#include "glib/glib_ptr.hpp"

#include <string_view>
#include <vector>

namespace runtime::webkit {

namespace {

struct EditingCommand {
    const char* action;
    const char* command;
};

constexpr EditingCommand editing_commands[] = {
    {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

using EditingTarget = glib::GWeakPtr<WebKitWebView>;

// Holds a strong reference while the command runs; once the view is gone, the action does nothing.
void run_editing_command(GSimpleAction* action, GVariant*, gpointer data) {
    const glib::GObjectPtr<WebKitWebView> view = static_cast<EditingTarget*>(data)->lock();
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

void add_editing_actions(GActionMap* window, WebKitWebView* view) {
    // Freed along with the window's data, so the handlers' pointer stays valid as long as the
    // window does.
    auto* target = new EditingTarget(view);
    g_object_set_data_full(G_OBJECT(window), "runtime-editing-target", target,
                           [](gpointer data) { delete static_cast<EditingTarget*>(data); });
    std::vector<GActionEntry> entries;
    for (const EditingCommand& entry : editing_commands) {
        // The nulls mean no parameter and no state: these are plain actions that only activate.
        entries.push_back({entry.action, run_editing_command, nullptr, nullptr, nullptr, {}});
    }
    g_action_map_add_action_entries(window, entries.data(), static_cast<gint>(entries.size()),
                                    target);
}

} // namespace runtime::webkit
