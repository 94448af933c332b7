/*
 * Checks the naming scheme that ties a command to its service, "plugin:service|command", in both
 * directions. Joining builds the full name, and splitting gives the two parts back or nothing when
 * the prefix is absent.
 */
#include "runtime/command_name.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {
namespace {

TEST(ServiceCommandName, JoinsServiceAndCommand) {
    EXPECT_EQ(service_command_name("shell", "open"), "plugin:shell|open");
    EXPECT_EQ(service_command_name("window", "title"), "plugin:window|title");
}

TEST(SplitServiceCommand, ReadsServiceAndBareCommand) {
    struct Case {
        std::string_view name;
        std::optional<std::pair<std::string_view, std::string_view>> split;
    };
    // The prefix matches by case. The service runs to the first "|" and the command to the next,
    // so "plugin:a|b|c" gives "a" and "b". Empty parts are still a split, not a refusal.
    const Case cases[] = {
        {"plugin:shell|open", {{"shell", "open"}}},
        {"plugin:shell", {{"shell", ""}}},
        {"plugin:shell|", {{"shell", ""}}},
        {"plugin:|open", {{"", "open"}}},
        {"plugin:a|b|c", {{"a", "b"}}},
        {"plugin:", {{"", ""}}},
        {"greet", std::nullopt},
        {"Plugin:shell|open", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto split = split_service_command(c.name);
        // Fatal on a mismatch, because the checks below dereference c.split once split has a
        // value.
        ASSERT_EQ(split.has_value(), c.split.has_value()) << c.name;
        if (split) {
            EXPECT_EQ(split->service, c.split->first) << c.name;
            EXPECT_EQ(split->command, c.split->second) << c.name;
        }
    }
}

TEST(SplitServiceCommand, ReadsBackWhatWasJoined) {
    const std::string name = service_command_name("shell", "open");
    const auto split = split_service_command(name);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->service, "shell");
    EXPECT_EQ(split->command, "open");
}

} // namespace
} // namespace runtime
