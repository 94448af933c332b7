/*
 * Answers a web view's requests for the page scheme out of the application's assets instead of the
 * network. Registration ties the scheme name to a callback; for each request the callback copies
 * address, method and headers into a plain PageRequest, lets serve_page_request produce the
 * answer, and turns that answer back into a WebKit response. The settings pointer given at
 * registration is shared by these calls and is read, not owned.
 */
#include "page_scheme.hpp"

#include "glib/glib_ptr.hpp"

#include <cstdint>
#include <libsoup/soup.h>
#include <string>
#include <utility>
#include <vector>

namespace runtime::gtk4 {

namespace {

// The page scheme's name: the origin up to its "://".
std::string scheme_of(std::string_view origin) {
    return std::string(origin.substr(0, origin.find("://")));
}

glib::GObjectPtr<GInputStream> stream_of(std::vector<std::uint8_t> body) {
    // The bytes move to the heap because WebKit may read the stream after the callback has
    // returned. The GBytes frees the vector with its last reference, and the stream holds a
    // reference of its own.
    auto* owned = new std::vector<std::uint8_t>(std::move(body));
    const glib::GBytesPtr bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned));
    return glib::GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get()));
}

PageRequest page_request_of(WebKitURISchemeRequest* request) {
    PageRequest page{webkit_uri_scheme_request_get_uri(request),
                     webkit_uri_scheme_request_get_http_method(request),
                     {},
                     {}};
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value) != FALSE) {
            // A header name that occurs twice gives two entries, in the order received.
            page.headers.emplace_back(name, value);
        }
    }
    return page;
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& settings = *static_cast<const EngineSettings*>(data);
    PageResponse answer =
        serve_page_request(*settings.assets, settings.page_origin, page_request_of(request));
    // Taken before the body is moved away on the next line; afterwards the vector's size would no
    // longer be that of the answer.
    const auto length = static_cast<gint64>(answer.body.size());
    const glib::GObjectPtr<GInputStream> stream = stream_of(std::move(answer.body));
    const glib::GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // Takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_page_scheme(WebKitWebContext* context, const EngineSettings& settings) {
    const std::string scheme = scheme_of(settings.page_origin);
    // WebKit answers scheme requests on the thread of the main context, the UI thread.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_page_request,
                                           const_cast<EngineSettings*>(&settings), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace runtime::gtk4
