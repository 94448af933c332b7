#pragma once

#include "runtime/package.hpp"

namespace app_lib {

// The decoded pixels of icons/32x32.png, compiled in at build time.
[[nodiscard]] runtime::IconImage default_window_icon();

// The decoded pixels of icons/128x128.png: what window managers draw from where 32 pixels are
// too few, as on a screen of higher density.
[[nodiscard]] runtime::IconImage large_window_icon();

} // namespace app_lib
