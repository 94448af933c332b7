#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

// One entry of a D-Bus address: "unix:path=/run/bus,guid=…" is the transport "unix" with the
// keys "path" and "guid", their values unescaped. `text` is the entry as it was written.
struct DbusAddressEntry {
    std::string transport;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string text;

    // The value of `key`, or nothing when the entry has no such key. A key named twice has its
    // first value, as libdbus reads it.
    [[nodiscard]] const std::string* find(std::string_view key) const;
};

// Reads a D-Bus address as libdbus reads it: entries separated by ";" (one ";" may end the
// list), each a transport, a ":" and "key=value" pairs separated by "," (one "," may end them).
// In values, letters, digits and "-_/.\\*" stand for themselves and "%" with two hexadecimal
// digits for any other byte. Nothing for an address that libdbus refuses: no entry at all
// ("" or ";"), an empty entry inside the list, an entry with no ":", a pair with no "=", an
// empty key or value, a byte that should have been escaped, a broken escape. Nothing, too, for
// "%00": libdbus would cut the value short at that byte, which no path can hold.
[[nodiscard]] std::optional<std::vector<DbusAddressEntry>>
parse_dbus_address(std::string_view text);

// The one-entry address "unix:path=…" of the socket at `path`, the path written out as it is,
// so that a reader that takes the text after "unix:path=" without unescaping it reads the same
// path. Nothing for a path with a byte that D-Bus wants escaped (anything but letters, digits
// and "-_/.\\*"), which no text can give both kinds of reader.
[[nodiscard]] std::optional<std::string> plain_unix_path_address(std::string_view path);

} // namespace runtime
