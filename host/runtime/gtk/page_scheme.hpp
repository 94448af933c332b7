#pragma once

#include "runtime/assets.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// Answers every request on the page scheme from the asset table, on the UI thread, and marks
// the scheme secure and CORS-enabled so module scripts load from it.
void register_page_scheme(WebKitWebContext* context, const AssetTable& assets, std::string origin);

} // namespace runtime::gtk
