#pragma once

#include "webkit_api.h"

namespace runtime::webkit {

// Adds the editing actions (undo, redo, cut, copy, paste, select-all) to the window's actions:
// each has the page's focused field take the command, as it would take the key press itself.
// `view` is held weakly, as it may be gone before the window's actions are.
void add_editing_actions(GActionMap* window, WebKitWebView* view);

} // namespace runtime::webkit
