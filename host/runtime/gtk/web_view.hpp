#pragma once

#include "native.hpp"

namespace runtime::webkit {

// A view on the native web context and data store that shows only the application's page, as
// backend::Backend::start_view describes it: its scripts and message channel, its settings, its
// answers to navigations, permission requests and permission queries, its first colour. Not
// loading yet, so that a build mode may add its handlers first; held by the caller until the
// process ends.
[[nodiscard]] WebKitWebView* create_web_view(backend::Native& native,
                                             const backend::ViewDescription& description);

} // namespace runtime::webkit
