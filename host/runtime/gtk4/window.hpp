#pragma once

#include "native.hpp"

#include <span>
#include <string>

namespace runtime::gtk4 {

// The window around the view `view_index` from `settings` (the fields backend.hpp names), with
// the menu bar of the application, its actions, and the program's icon served from
// `icon_folder` (window_icon.hpp); shown when the settings say it is visible. A setting GTK 4
// cannot carry out fails the start: keeping a window above the others, off the task bar, or
// from taking the focus is the window manager's alone there.
void open_page_window(backend::Native& native, std::size_t view_index,
                      const WindowSettings& settings, const IconImage& icon,
                      std::span<const IconImage> larger_icons, const std::string& icon_folder);

} // namespace runtime::gtk4
