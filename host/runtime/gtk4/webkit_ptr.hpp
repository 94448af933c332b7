#pragma once

#include "glib/glib_ptr.hpp"

#include <webkit/webkit.h>

namespace runtime::gtk4 {

// Owning handles for the reference-counted values of WebKit that are no GObjects.
using UserScriptPtr =
    glib::GRefPtr<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using ApplicationInfoPtr = glib::GRefPtr<WebKitApplicationInfo, webkit_application_info_ref,
                                         webkit_application_info_unref>;

} // namespace runtime::gtk4
