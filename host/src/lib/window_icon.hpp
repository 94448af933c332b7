#pragma once

#include "runtime/config.hpp"

namespace app_lib {

// The decoded pixels of icons/32x32.png, compiled in at build time.
[[nodiscard]] runtime::IconImage default_window_icon();

} // namespace app_lib
