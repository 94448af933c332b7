#pragma once

#include "glib/glib_ptr.hpp"
#include "webkit_api.h"

#include <libsoup/soup.h>

namespace runtime::webkit {

// Owning handles for the reference-counted values of WebKit and libsoup that are no GObjects.
using SoupHeadersPtr =
    glib::GRefPtr<SoupMessageHeaders, soup_message_headers_ref, soup_message_headers_unref>;
using UserScriptPtr =
    glib::GRefPtr<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using ApplicationInfoPtr = glib::GRefPtr<WebKitApplicationInfo, webkit_application_info_ref,
                                         webkit_application_info_unref>;

} // namespace runtime::webkit
