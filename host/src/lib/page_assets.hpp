#pragma once

#include "runtime/assets.hpp"

namespace app_lib {

// The page's files as the build packed them: a table over read-only data in the executable.
// Defined in a source file that the asset packer generates from the page's build output.
[[nodiscard]] runtime::AssetTable page_asset_table();

} // namespace app_lib
