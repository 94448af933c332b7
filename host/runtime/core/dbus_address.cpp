/*
 * Parses D-Bus address text into entries, and builds the address for a plain Unix socket path. The
 * text is split at semicolons, each entry at its first colon and then at commas, and each value is
 * unescaped. One malformed entry makes the whole address fail, so callers never get a partial
 * list.
 */
#include "dbus_address.hpp"

#include "percent_decode.hpp"

#include <algorithm>

namespace runtime {

namespace {

// The bytes that D-Bus lets stand for themselves in a value; every other one must be escaped.
bool optionally_escaped(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
}

std::optional<std::string> unescape(std::string_view value) {
    std::string bytes;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (optionally_escaped(value[at])) {
            bytes.push_back(value[at]);
            continue;
        }
        // An escape needs three bytes, the percent sign and two hex digits, so a cut-off "%2" is
        // refused.
        if (value[at] != '%' || value.size() - at < 3) {
            return std::nullopt;
        }
        const auto high = hex_digit_value(value[at + 1]);
        const auto low = hex_digit_value(value[at + 2]);
        // libdbus would read "%00" as a byte that ends the value early.
        if (!high || !low || (*high == 0 && *low == 0)) {
            return std::nullopt;
        }
        // "%2f" gives 2 * 16 + 15 = 47, the byte for "/". The index then moves past both digits,
        // and the loop steps over the percent sign.
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        at += 2;
    }
    return bytes;
}

std::optional<DbusAddressEntry> parse_entry(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    // The last member keeps the entry as written, still escaped.
    DbusAddressEntry entry{std::string(text.substr(0, colon)), {}, std::string(text)};
    std::string_view pairs = text.substr(colon + 1);
    // "unix:" yields an entry without keys, and one trailing comma is accepted; a leading or
    // doubled comma leaves an empty pair, which is refused.
    while (!pairs.empty()) {
        const auto comma = pairs.find(',');
        const std::string_view pair = pairs.substr(0, comma);
        const auto equals = pair.find('=');
        // Refuses a pair without "=", with an empty key or with an empty value.
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == pair.size()) {
            return std::nullopt;
        }
        auto value = unescape(pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        entry.keys.emplace_back(std::string(pair.substr(0, equals)), std::move(*value));
        pairs.remove_prefix(comma == std::string_view::npos ? pairs.size() : comma + 1);
    }
    return entry;
}

} // namespace

const std::string* DbusAddressEntry::find(std::string_view key) const {
    // When a key is repeated, the first one wins. The pointer leads into this entry's keys.
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [key](const auto& pair) { return pair.first == key; });
    return found == keys.end() ? nullptr : &found->second;
}

std::optional<std::vector<DbusAddressEntry>> parse_dbus_address(std::string_view text) {
    std::vector<DbusAddressEntry> entries;
    while (!text.empty()) {
        const auto end = text.find(';');
        // A single trailing semicolon is accepted, but an empty entry between two semicolons has
        // no colon and fails.
        auto entry = parse_entry(text.substr(0, end));
        if (!entry) {
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (entries.empty()) {
        return std::nullopt;
    }
    return entries;
}

std::optional<std::string> plain_unix_path_address(std::string_view path) {
    // A path with a space, for example, is refused rather than escaped, so the path in the result
    // reads back unchanged.
    if (path.empty() || !std::all_of(path.begin(), path.end(), optionally_escaped)) {
        return std::nullopt;
    }
    return "unix:path=" + std::string(path);
}

} // namespace runtime
