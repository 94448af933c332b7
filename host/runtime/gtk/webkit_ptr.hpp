#pragma once

#include "glib/glib_ptr.hpp"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// Owning handles for the reference-counted values of WebKit and libsoup that are no GObjects.
using SoupHeadersPtr =
    glib::GRefPtr<SoupMessageHeaders, soup_message_headers_ref, soup_message_headers_unref>;
using UserScriptPtr =
    glib::GRefPtr<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using ApplicationInfoPtr = glib::GRefPtr<WebKitApplicationInfo, webkit_application_info_ref,
                                         webkit_application_info_unref>;

} // namespace runtime::gtk
