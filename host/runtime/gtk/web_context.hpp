#pragma once

#include "glib/glib_ptr.hpp"
#include "runtime/backend/engine_settings.hpp"

#include <webkit2/webkit2.h>

namespace runtime::gtk {

// The web context the views use: persistent website data and cache in the folders the core made,
// the page's language, the cache model and the page scheme; the web process runs in WebKit's
// sandbox when `sandboxed`. Automation is the build mode's to allow.
[[nodiscard]] glib::GObjectPtr<WebKitWebContext> create_web_context(const EngineSettings& settings,
                                                                    bool sandboxed);

} // namespace runtime::gtk
