#pragma once

#include "runtime/result.hpp"

#include <string>

namespace runtime::gtk {

// Makes `folder` and its missing parents, each private to the user (0700), and checks that the
// folder is one the program may keep its files in: its own and writable. WebKit ends the whole
// program when it cannot make or use its folders (a file named as the data folder, a folder
// left by another user), so the start fails instead, naming the folder; `what` says which one
// it is ("data", "cache").
[[nodiscard]] Result<void> make_own_folder(const std::string& what, const std::string& folder);

} // namespace runtime::gtk
