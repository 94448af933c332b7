#include "page_scheme.hpp"

#include "runtime/page_address.hpp"
#include "webkit_ptr.hpp"

#include <libsoup/soup.h>
#include <memory>
#include <vector>

namespace runtime::gtk {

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

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& handler = *static_cast<const PageSchemeHandler*>(data);
    PageRequest page_request;
    page_request.url = webkit_uri_scheme_request_get_uri(request);
    if (const char* method = webkit_uri_scheme_request_get_http_method(request)) {
        page_request.method = method;
    }
    PageResponse page_response = serve_page_request(handler.assets, handler.origin, page_request);

    const auto length = static_cast<gint64>(page_response.body.size());
    auto stream = stream_of(std::move(page_response.body));
    glib::GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(page_response.status),
                                          nullptr);
    // WebKit keeps the response's type apart from its headers; the page's fetch() reads the
    // header, so both are set.
    webkit_uri_scheme_response_set_content_type(response.get(), page_response.content_type.c_str());
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : page_response.headers) {
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
    }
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

} // namespace runtime::gtk
