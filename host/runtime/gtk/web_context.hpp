#pragma once

#include "glib_ptr.hpp"
#include "runtime/context.hpp"
#include "runtime/result.hpp"

#include <webkit2/webkit2.h>

namespace runtime::gtk {

// The web context the window's view uses: persistent website data under the user's data
// folder (named by the application identifier), the page's language and the page scheme; the
// web process runs in WebKit's sandbox when `sandboxed`. An error when the data or cache folder
// cannot be made: WebKit would end the program over it. Automation is the application's to
// allow, in its own builds.
[[nodiscard]] Result<GObjectPtr<WebKitWebContext>>
create_web_context(const AppContext& context, const std::string& page_origin, bool sandboxed);

} // namespace runtime::gtk
