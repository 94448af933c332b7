#pragma once

#include <webkit2/webkit2.h>

namespace runtime::gtk {

// Tells the web process's watch (webkit::user_input_delivered) of every key, button, motion and
// scroll that GTK gives `view`, before the view handles it.
void watch_user_input(WebKitWebView* view);

} // namespace runtime::gtk
