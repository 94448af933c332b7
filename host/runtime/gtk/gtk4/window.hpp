#pragma once

#include "native.hpp"

#include <span>

namespace runtime::gtk4 {

// The window around the view `view_index` from `settings` (the fields backend.hpp names), with
// the menu bar of the application, its actions, and the program's icon, served to the icon theme
// from the folder the core names under `folders`; shown when the settings say it is visible. A
// setting GTK 4 cannot carry out ends the start, in the core's words: keeping a window above the
// others, off the task bar or from taking the focus is the window manager's alone there.
void open_page_window(backend::Native& native, std::size_t view_index,
                      const WindowSettings& settings, const IconImage& icon,
                      std::span<const IconImage> larger_icons, const EngineFolders& folders);

} // namespace runtime::gtk4
