#pragma once

#include "runtime/assets.hpp"
#include "webkit_api.h"

#include <string>

namespace runtime::webkit {

// Answers every request on the page scheme (page_address.hpp) with serve_page_request from
// `assets` for `origin`, on the UI thread, where WebKit asks; marks the scheme secure and allowed
// cross-origin requests, so that module scripts load from it. `assets` outlives the context.
void register_page_scheme(WebKitWebContext* context, const AssetTable& assets, std::string origin);

} // namespace runtime::webkit
