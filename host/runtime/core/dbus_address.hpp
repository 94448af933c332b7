#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

// One entry of a D-Bus address: "unix:path=/run/bus,guid=…" is the transport "unix" with the
// keys "path" and "guid", their values unescaped.
struct DbusAddressEntry {
    std::string transport;
    std::vector<std::pair<std::string, std::string>> keys;

    // The value of `key`, or nothing when the entry has no such key.
    [[nodiscard]] const std::string* find(std::string_view key) const;
};

// Reads a D-Bus address as D-Bus itself reads it: entries separated by ";", each a transport, a
// ":" and "key=value" pairs separated by ","; in values "%" and two hexadecimal digits stand for
// a byte. Empty entries are skipped. Nothing for an address that D-Bus would refuse: an entry
// with no ":", a pair with no "=" or an empty key, a key named twice, a broken escape.
[[nodiscard]] std::optional<std::vector<DbusAddressEntry>>
parse_dbus_address(std::string_view text);

// The socket paths of an address whose every entry is a unix socket named by its path, in the
// order D-Bus tries them. Nothing when any entry is something else (an abstract socket, a
// folder to make one in, TCP) or when the address cannot be read, since only for such an
// address can the missing sockets tell that no bus is there.
[[nodiscard]] std::optional<std::vector<std::string>> unix_socket_paths(std::string_view text);

// The one-entry address "unix:path=…" of the socket at `path`, the path written out as it is,
// so that a reader that takes the text after "unix:path=" without unescaping it reads the same
// path. Nothing for a path with a byte that D-Bus wants escaped (anything but letters, digits
// and "-_/.\\*"), which no text can give both kinds of reader.
[[nodiscard]] std::optional<std::string> plain_unix_path_address(std::string_view path);

} // namespace runtime
