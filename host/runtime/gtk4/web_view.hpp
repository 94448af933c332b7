#pragma once

#include "runtime/backend/backend.hpp"

#include <webkit/webkit.h>

namespace runtime::gtk4 {

// The view for `description` in `context` and `session` (backend.hpp, start_view, says all it
// does), not loading yet, so that a build mode may add its handlers first. The caller owns the
// returned reference.
[[nodiscard]] WebKitWebView* start_web_view(const Application& app, WebKitWebContext* context,
                                            WebKitNetworkSession* session,
                                            const backend::ViewDescription& description);

} // namespace runtime::gtk4
