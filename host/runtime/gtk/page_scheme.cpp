#include "page_scheme.hpp"

#include "runtime/page_address.hpp"
#include "webkit_ptr.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace runtime::webkit {

namespace {

struct PageSchemeHandler {
    const AssetTable& assets;
    std::string origin;
};

glib::GObjectPtr<GInputStream> stream_of(std::vector<std::uint8_t> body) {
    auto* owned = new std::vector<std::uint8_t>(std::move(body));
    const glib::GBytesPtr bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned));
    return glib::GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get()));
}

// The request as serve_page_request reads it: its address and method. The core reads nothing
// else of a request (every method gets the same answer, and there are no range replies), so no
// header is copied for it; the day it reads one, both engines hand them over here.
PageRequest page_request_of(WebKitURISchemeRequest* request) {
    PageRequest page;
    if (const char* uri = webkit_uri_scheme_request_get_uri(request)) {
        page.url = uri;
    }
    if (const char* method = webkit_uri_scheme_request_get_http_method(request)) {
        page.method = method;
    }
    return page;
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& handler = *static_cast<const PageSchemeHandler*>(data);
    PageResponse answer =
        serve_page_request(handler.assets, handler.origin, page_request_of(request));
    const auto length = static_cast<gint64>(answer.body.size());
    const glib::GObjectPtr<GInputStream> stream = stream_of(std::move(answer.body));
    const glib::GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    // WebKit keeps the response's type apart from its headers; the page's fetch() reads the
    // header, so both are set.
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
    }
    // Takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_page_scheme(WebKitWebContext* context, const AssetTable& assets, std::string origin) {
    const std::string scheme(page_scheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), on_page_request, new PageSchemeHandler{assets, std::move(origin)},
        [](gpointer data) { delete static_cast<PageSchemeHandler*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace runtime::webkit
