#pragma once

#include "glib/glib_ptr.hpp"
#include "runtime/config.hpp"
#include "runtime/package.hpp"
#include "webkit_api.h"

#include <gtk/gtk.h>
#include <span>

namespace runtime::gtk {

// `icon` as an image that points at its pixels, which live as long as the program; none when
// its size does not fit its pixels.
[[nodiscard]] glib::GObjectPtr<GdkPixbuf> icon_pixbuf(const IconImage& icon);

// A top-level window from its settings, showing `view` at the configured content size (the
// menu bar comes on top of it) with the default window icon and its larger sizes.
[[nodiscard]] GtkApplicationWindow*
create_window(GtkApplication* application, const WindowSettings& settings, const IconImage& icon,
              std::span<const IconImage> larger_icons, WebKitWebView* view);

} // namespace runtime::gtk
