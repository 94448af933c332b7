#pragma once

#include "runtime/config.hpp"
#include "runtime/package.hpp"

#include <gtk/gtk.h>
#include <span>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// A top-level window from its settings, showing `view` at the configured content size (the
// menu bar comes on top of it) with the default window icon and its larger sizes.
[[nodiscard]] GtkApplicationWindow*
create_window(GtkApplication* application, const WindowSettings& settings, const IconImage& icon,
              std::span<const IconImage> larger_icons, WebKitWebView* view);

} // namespace runtime::gtk
