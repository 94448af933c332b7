#pragma once

#include "gobject_ptr.hpp"
#include "runtime/context.hpp"

#include <webkit2/webkit2.h>

namespace runtime::gtk {

// The web context the window's view uses: persistent website data under the user's data
// folder (named by the application identifier), the page scheme, and automation only in builds
// made for end-to-end tests.
[[nodiscard]] GObjectPtr<WebKitWebContext> create_web_context(const AppContext& context,
                                                               const std::string& page_origin);

} // namespace runtime::gtk
