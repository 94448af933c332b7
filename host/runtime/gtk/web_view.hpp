#pragma once

#include "native.hpp"

#include <webkit2/webkit2.h>

namespace runtime::gtk {

// A web view on the native web context that shows only the application's page, as
// backend::Backend::start_view describes it. The view is not yet loading.
[[nodiscard]] WebKitWebView* create_web_view(backend::Native& native,
                                             const backend::ViewDescription& description);

} // namespace runtime::gtk
