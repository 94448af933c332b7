#include "runtime/assets.hpp"

namespace runtime {
namespace {

constexpr std::string_view allow_origin_header = "Access-Control-Allow-Origin";
constexpr std::string_view content_type_header = "Content-Type";
constexpr std::string_view policy_header = "Content-Security-Policy";

// Any failure to resolve an asset (in practice only a missing entry document) answers 500 with
// the error's text.
PageResponse error_response(std::string_view origin, const Error& error) {
    PageResponse response;
    response.status = 500;
    response.content_type = "text/plain";
    response.headers.emplace_back(allow_origin_header, origin);
    response.headers.emplace_back(content_type_header, response.content_type);
    response.body.assign(error.message.begin(), error.message.end());
    return response;
}

} // namespace

std::string_view request_path(std::string_view url, std::string_view origin) {
    url = url.substr(0, url.find_first_of("?#"));
    if (!url.starts_with(origin)) {
        return {};
    }
    url.remove_prefix(origin.size());
    return url;
}

// Only the address is read: every method gets the same answer, and there are no range replies.
PageResponse serve_page_request(const AssetTable& table, std::string_view origin,
                                const PageRequest& request) {
    auto resolved = resolve_asset(table, request_path(request.url, origin));
    if (!resolved) {
        return error_response(origin, resolved.error());
    }
    PageResponse response;
    response.status = 200;
    response.headers.emplace_back(allow_origin_header, origin);
    response.content_type = std::move(resolved->content_type);
    response.headers.emplace_back(content_type_header, response.content_type);
    if (resolved->content_security_policy) {
        response.headers.emplace_back(policy_header, *resolved->content_security_policy);
    }
    response.body = std::move(resolved->bytes);
    return response;
}

} // namespace runtime
