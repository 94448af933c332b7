#pragma once

#include "runtime/package.hpp"
#include "runtime/result.hpp"

#include <span>
#include <string>

namespace runtime::gtk4 {

// GTK 4 gives a window only an icon name, looked up in the icon theme. So the program's own
// icons are written, as an icon theme's folders hold them, under `folder`, which then joins the
// theme's search path, and the window is named `name` from it; an installed program finds the
// same name among the system's icons anyway. An error, saying where, when they cannot be
// written.
[[nodiscard]] Result<void> serve_window_icons(const std::string& folder, const std::string& name,
                                              const IconImage& icon,
                                              std::span<const IconImage> larger_icons);

} // namespace runtime::gtk4
