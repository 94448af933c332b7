#pragma once

#include "glib/glib_ptr.hpp"
#include "runtime/package.hpp"

#include <gtk/gtk.h>

namespace runtime::gtk4 {

// `icon`'s pixels as a texture that points at them (they live as long as the program); none when
// the image is empty or its pixels do not fill it.
[[nodiscard]] glib::GObjectPtr<GdkTexture> texture_of(const IconImage& icon);

} // namespace runtime::gtk4
