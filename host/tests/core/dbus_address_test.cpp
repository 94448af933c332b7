#include "dbus_address.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

using Paths = std::optional<std::vector<std::string>>;

struct PathsCase {
    std::string_view address;
    Paths paths;
};

TEST(DbusAddress, GivesTheSocketPathsOfAnAddressMadeOnlyOfUnixPaths) {
    const PathsCase cases[] = {
        {"unix:path=/run/user/1000/at-spi/bus", Paths{{"/run/user/1000/at-spi/bus"}}},
        {"unix:path=/run/bus,guid=0123abcd", Paths{{"/run/bus"}}},
        {"unix:guid=0123abcd,path=/run/bus", Paths{{"/run/bus"}}},
        // Escapes stand for bytes, in either case; a "," or ";" in a path only ever comes escaped.
        {"unix:path=%2frun%2Fuser%2f1000%2fbus", Paths{{"/run/user/1000/bus"}}},
        {"unix:path=/tmp/a%2cb%3bc%25d", Paths{{"/tmp/a,b;c%d"}}},
        {"unix:path=/tmp/with%20space", Paths{{"/tmp/with space"}}},
        // A list is tried in order; empty entries are skipped.
        {"unix:path=/gone/bus;unix:path=/run/bus", Paths{{"/gone/bus", "/run/bus"}}},
        {";unix:path=/a;;unix:path=/b;", Paths{{"/a", "/b"}}},
    };
    for (const auto& [address, paths] : cases) {
        EXPECT_EQ(unix_socket_paths(address), paths) << address;
    }
}

TEST(DbusAddress, GivesNoPathsWhereTheAddressCouldNameALiveBusElsewhere) {
    const std::string_view cases[] = {
        // Another transport, or a unix socket not in the file system, anywhere in the list.
        "unix:abstract=/tmp/dbus-abc",
        "unix:path=/gone/bus;unix:abstract=/tmp/dbus-abc",
        "unix:path=/gone/bus;tcp:host=localhost,port=4711",
        "unix:tmpdir=/tmp",
        "unix:dir=/tmp",
        "unix:runtime=yes",
        "unix:path=/a,abstract=/b",
        "unix:guid=0123abcd",
        "autolaunch:",
        // Addresses that D-Bus itself refuses.
        "",
        ";",
        "/run/bus",
        ":path=/run/bus",
        "unix:path",
        "unix:=/run/bus",
        "unix:path=/a,path=/b",
        "unix:path=/run/bus%",
        "unix:path=/run/bus%2",
        "unix:path=/run/bus%zz",
        "unix:path=/run/bus;nocolon",
    };
    for (const std::string_view address : cases) {
        EXPECT_EQ(unix_socket_paths(address), std::nullopt) << address;
    }
}

TEST(DbusAddress, ReadsEveryEntryWithItsKeysInOrder) {
    const auto entries = parse_dbus_address("unix:path=/run/bus,guid=ab;tcp:host=h%41,port=1;x:");
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3U);
    EXPECT_EQ((*entries)[0].transport, "unix");
    EXPECT_EQ((*entries)[0].keys, (std::vector<std::pair<std::string, std::string>>{
                                      {"path", "/run/bus"}, {"guid", "ab"}}));
    EXPECT_EQ((*entries)[1].transport, "tcp");
    ASSERT_NE((*entries)[1].find("host"), nullptr);
    EXPECT_EQ(*(*entries)[1].find("host"), "hA");
    EXPECT_EQ((*entries)[1].find("family"), nullptr);
    EXPECT_EQ((*entries)[2].transport, "x");
    EXPECT_TRUE((*entries)[2].keys.empty());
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
            EXPECT_EQ(unix_socket_paths(*address), Paths{{std::string(path)}}) << path;
        }
    }
}

} // namespace
} // namespace runtime
