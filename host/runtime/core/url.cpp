/*
 * Splits a URL into scheme, host, optional port and path, keeping the original text beside them.
 * The authority is narrowed step by step: anything up to the last '@' is dropped, the port is cut
 * off, and the rest is the host. Scheme and host are lower-cased; query and fragment stay in the
 * path, and nothing is percent-decoded.
 */
#include "runtime/url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace runtime {

namespace {

bool valid_scheme(std::string_view scheme) {
    // The cast matters: the cctype functions are undefined for negative char values.
    if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) {
        return false;
    }
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
    });
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

Result<Url> parse_url(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon))) {
        return Error{"invalid URL \"" + std::string(text) + "\": missing or invalid scheme",
                     ErrorCode::InvalidValue};
    }
    Url url;
    url.text = std::string(text);
    url.scheme = lower(text.substr(0, colon));
    auto rest = text.substr(colon + 1);
    // Without "//" there is no authority: "mailto:x" keeps "x" as its path, and host and port are
    // not set.
    if (!rest.starts_with("//")) {
        url.path = std::string(rest);
        return url;
    }
    rest.remove_prefix(2);
    auto authority_end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authority_end);
    url.path =
        authority_end == std::string_view::npos ? "/" : std::string(rest.substr(authority_end));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    auto port_colon = authority.rfind(':');
    // A ']' after the last colon means the colon belongs to a bracketed IPv6 address: "[::1]" has
    // no port, while "[::1]:80" has port 80.
    if (port_colon != std::string_view::npos &&
        authority.find(']', port_colon) == std::string_view::npos) {
        auto port_text = authority.substr(port_colon + 1);
        authority = authority.substr(0, port_colon);
        if (!port_text.empty()) {
            // The 16-bit type makes from_chars refuse anything above 65535, and the end check
            // refuses "80x". An empty port, as in "host:", leaves the port unset.
            std::uint16_t port = 0;
            auto [end, error] =
                std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
            if (error != std::errc{} || end != port_text.data() + port_text.size()) {
                return Error{"invalid URL \"" + std::string(text) + "\": invalid port",
                             ErrorCode::InvalidValue};
            }
            url.port = port;
        }
    }
    if (authority.empty() && url.scheme != "file") {
        return Error{"invalid URL \"" + std::string(text) + "\": empty host",
                     ErrorCode::InvalidValue};
    }
    url.host = lower(authority);
    return url;
}

} // namespace runtime
