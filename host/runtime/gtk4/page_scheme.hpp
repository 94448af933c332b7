#pragma once

#include "runtime/backend/engine_settings.hpp"

#include <webkit/webkit.h>

namespace runtime::gtk4 {

// Registers the page scheme of `settings.page_origin` on `context`: every request answered on the
// UI thread by serve_page_request from `settings.assets`, the scheme marked secure and allowed
// cross-origin requests so that module scripts load from it. `settings` outlives the context.
void register_page_scheme(WebKitWebContext* context, const EngineSettings& settings);

} // namespace runtime::gtk4
