#pragma once

#include "glib/glib_ptr.hpp"
#include "runtime/backend/view_policy.h"

#include <webkit/webkit.h>

namespace runtime::gtk4 {

// The view's settings as `policy` says, each field mapped to WebKit's own setting.
[[nodiscard]] glib::GObjectPtr<WebKitSettings> view_settings(const ViewPolicy& policy);

// WebKit's cache model for `model`.
[[nodiscard]] WebKitCacheModel cache_model_of(ViewCacheModel model);

// Answers a permission request as `policy` says.
void answer_permission(WebKitPermissionRequest* request, const ViewPolicy& policy);

} // namespace runtime::gtk4
