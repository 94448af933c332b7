#include "dbus_address.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Each entry's transport and keys, or nothing when the address cannot be read.
std::optional<std::vector<std::pair<std::string, Keys>>> read(std::string_view address) {
    const auto entries = parse_dbus_address(address);
    if (!entries) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, Keys>> read;
    for (const DbusAddressEntry& entry : *entries) {
        read.emplace_back(entry.transport, entry.keys);
    }
    return read;
}

TEST(DbusAddress, ReadsEveryEntryWithItsKeysInOrderAndTheirBytesUnescaped) {
    const std::pair<std::string_view, std::vector<std::pair<std::string, Keys>>> cases[] = {
        {"unix:path=/run/user/1000/at-spi/bus",
         {{"unix", {{"path", "/run/user/1000/at-spi/bus"}}}}},
        {"unix:guid=0123abcd,path=/run/bus",
         {{"unix", {{"guid", "0123abcd"}, {"path", "/run/bus"}}}}},
        // Escapes stand for bytes, in either case; a "," or ";" in a value only ever comes escaped.
        {"unix:path=%2frun%2Fuser", {{"unix", {{"path", "/run/user"}}}}},
        {"unix:path=/tmp/a%2cb%3bc%25d%20e%0af", {{"unix", {{"path", "/tmp/a,b;c%d e\nf"}}}}},
        // What stands for itself.
        {"unix:path=/A-z_0.9\\*", {{"unix", {{"path", "/A-z_0.9\\*"}}}}},
        // One ";" may end the list and one "," the keys; an entry may have no keys.
        {"unix:path=/a;tcp:host=h%41,port=1,;x:;",
         {{"unix", {{"path", "/a"}}}, {"tcp", {{"host", "hA"}, {"port", "1"}}}, {"x", {}}}},
        // libdbus reads a key named twice, and keys and transports as they stand.
        {"unix:path=/a,path=/b", {{"unix", {{"path", "/a"}, {"path", "/b"}}}}},
        {":path=/a", {{"", {{"path", "/a"}}}}},
    };
    for (const auto& [address, entries] : cases) {
        EXPECT_EQ(read(address), entries) << address;
    }
}

TEST(DbusAddress, RefusesWhatLibdbusRefuses) {
    const std::string_view cases[] = {
        // No entry at all, or an empty one before another.
        "",
        ";",
        ";unix:path=/a",
        "unix:path=/a;;unix:path=/b",
        "unix:path=/a;;",
        // An entry with no ":", a pair with no "=", an empty key or value, an empty pair.
        "/run/bus",
        "unix:path=/run/bus;nocolon",
        "unix:path",
        "unix:=/run/bus",
        "unix:path=",
        "unix:path=/a,,guid=1",
        "unix:,path=/a",
        // Broken escapes.
        "unix:path=/run/bus%",
        "unix:path=/run/bus%2",
        "unix:path=/run/bus%zz",
        "unix:path=/run/bus%2g",
        // Bytes that should have been escaped.
        "unix:path=/tmp/with space",
        "unix:path=/tmp/a=b",
        "unix:path=/tmp/line\nbreak",
        "unix:path=/tmp/\xC3\xA9",
        "unix:path=/tmp/a:b",
        // A NUL, which would cut the path short.
        "unix:path=/run/bus%00/elsewhere",
    };
    for (const std::string_view address : cases) {
        EXPECT_EQ(parse_dbus_address(address), std::nullopt) << address;
    }
}

TEST(DbusAddress, GivesTheFirstValueOfAKeyNamedTwice) {
    const auto entries = parse_dbus_address("unix:path=/a,guid=1,path=/b");
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1U);
    ASSERT_NE((*entries)[0].find("path"), nullptr);
    EXPECT_EQ(*(*entries)[0].find("path"), "/a");
    EXPECT_EQ((*entries)[0].find("abstract"), nullptr);
    EXPECT_EQ((*entries)[0].text, "unix:path=/a,guid=1,path=/b");
}

TEST(DbusAddress, WritesAPlainSocketPathAsItIsAndNoOtherPath) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"/run/user/1000/at-spi/bus_0", "unix:path=/run/user/1000/at-spi/bus_0"},
        {"/tmp/A-b_c.d*e\\f", "unix:path=/tmp/A-b_c.d*e\\f"},
        {"", std::nullopt},
        {"/tmp/with space", std::nullopt},
        {"/tmp/a,b", std::nullopt},
        {"/tmp/a;b", std::nullopt},
        {"/tmp/a%2fb", std::nullopt},
        {"/tmp/a=b", std::nullopt},
        {"/tmp/\xC3\xA9", std::nullopt},
    };
    for (const auto& [path, address] : cases) {
        EXPECT_EQ(plain_unix_path_address(path), address) << path;
        // What it writes reads back as the same single path.
        if (address) {
            EXPECT_EQ(read(*address), (std::vector<std::pair<std::string, Keys>>{
                                          {"unix", {{"path", std::string(path)}}}}))
                << path;
        }
    }
}

} // namespace
} // namespace runtime
