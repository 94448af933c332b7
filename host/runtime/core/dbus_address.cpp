#include "dbus_address.hpp"

#include "percent_decode.hpp"

#include <algorithm>

namespace runtime {

namespace {

// D-Bus refuses a "%" that is not followed by two hexadecimal digits, where percent_decode keeps
// it as it stands.
std::optional<std::string> unescape(std::string_view value) {
    constexpr std::string_view hex_digits = "0123456789abcdefABCDEF";
    for (auto at = value.find('%'); at != std::string_view::npos; at = value.find('%', at + 3)) {
        if (at + 2 >= value.size() || hex_digits.find(value[at + 1]) == std::string_view::npos ||
            hex_digits.find(value[at + 2]) == std::string_view::npos) {
            return std::nullopt;
        }
    }
    return percent_decode(value);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

std::optional<DbusAddressEntry> parse_entry(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    DbusAddressEntry entry{std::string(text.substr(0, colon)), {}};
    const std::string_view pairs = text.substr(colon + 1);
    if (pairs.empty()) {
        return entry;
    }
    for (const std::string_view pair : split(pairs, ',')) {
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return std::nullopt;
        }
        std::string key(pair.substr(0, equals));
        if (entry.find(key) != nullptr) {
            return std::nullopt;
        }
        auto value = unescape(pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        entry.keys.emplace_back(std::move(key), std::move(*value));
    }
    return entry;
}

} // namespace

const std::string* DbusAddressEntry::find(std::string_view key) const {
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [key](const auto& pair) { return pair.first == key; });
    return found == keys.end() ? nullptr : &found->second;
}

std::optional<std::vector<DbusAddressEntry>> parse_dbus_address(std::string_view text) {
    std::vector<DbusAddressEntry> entries;
    for (const std::string_view part : split(text, ';')) {
        if (part.empty()) {
            continue;
        }
        auto entry = parse_entry(part);
        if (!entry) {
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<std::vector<std::string>> unix_socket_paths(std::string_view text) {
    const auto entries = parse_dbus_address(text);
    if (!entries || entries->empty()) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const DbusAddressEntry& entry : *entries) {
        const std::string* path = entry.find("path");
        // A unix entry names exactly one of path, abstract, dir, tmpdir and runtime.
        if (entry.transport != "unix" || path == nullptr || entry.find("abstract") != nullptr ||
            entry.find("dir") != nullptr || entry.find("tmpdir") != nullptr ||
            entry.find("runtime") != nullptr) {
            return std::nullopt;
        }
        paths.push_back(*path);
    }
    return paths;
}

std::optional<std::string> plain_unix_path_address(std::string_view path) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    };
    if (path.empty() || !std::all_of(path.begin(), path.end(), plain)) {
        return std::nullopt;
    }
    return "unix:path=" + std::string(path);
}

} // namespace runtime
