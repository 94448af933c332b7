#include "environment_entries.hpp"
#include "runtime/program_environment.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::value_in;

std::optional<std::string> value_here(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Each case has a name of its own: what the program sets stays set for the rest of the run.
TEST(ProgramEnvironment, SetsForTheProgramAndLeavesTheUsersEnvironmentAsTheUserGaveIt) {
    struct Case {
        std::string name;
        std::optional<std::string> users_value; // set before the program sets its own
        std::string programs_value;
        bool set_by_program;
        std::string value_for_the_program;
    };
    const std::vector<Case> cases = {
        {"TAVRO_TEST_JSC_unset", std::nullopt, "false", true, "false"},
        {"TAVRO_TEST_JSC_set", "true", "false", false, "true"},
        // Empty is a value the user gave, not the absence of one.
        {"TAVRO_TEST_JSC_empty", "", "false", false, ""},
        {"TAVRO_TEST_JSC_program_empty", std::nullopt, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.users_value) {
            ASSERT_EQ(::setenv(c.name.c_str(), c.users_value->c_str(), 1), 0);
        }
        EXPECT_EQ(runtime::set_program_variable(c.name, c.programs_value), c.set_by_program);
        EXPECT_EQ(value_here(c.name), c.value_for_the_program);
        EXPECT_EQ(value_in(runtime::user_environment(), c.name), c.users_value);
    }
}

TEST(ProgramEnvironment, SettingTwiceKeepsTheFirstValueAndStillLeavesItOut) {
    const std::string name = "TAVRO_TEST_JSC_twice";
    EXPECT_TRUE(runtime::set_program_variable(name, "first"));
    // Now set, as if by the user: the program does not overwrite its own value either.
    EXPECT_FALSE(runtime::set_program_variable(name, "second"));
    EXPECT_EQ(value_here(name), "first");
    EXPECT_EQ(value_in(runtime::user_environment(), name), std::nullopt);
}

TEST(ProgramEnvironment, TheUsersEnvironmentIsEverythingElseUnchanged) {
    ASSERT_EQ(::setenv("TAVRO_TEST_USER", "a=b c\td", 1), 0);
    runtime::set_program_variable("TAVRO_TEST_JSC_other", "1");
    const std::vector<std::string> user = runtime::user_environment();
    std::vector<std::string> expected;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string(*entry).starts_with("TAVRO_TEST_JSC_")) {
            expected.emplace_back(*entry);
        }
    }
    // Among them the user's value with its own "=" and blanks, as given.
    EXPECT_EQ(value_in(user, "TAVRO_TEST_USER"), "a=b c\td");
    EXPECT_EQ(value_in(user, "TAVRO_TEST_JSC_other"), std::nullopt);
    // Other tests of this run may have set names of this kind; the rest is compared whole.
    std::vector<std::string> others;
    std::copy_if(user.begin(), user.end(), std::back_inserter(others),
                 [](const std::string& entry) { return !entry.starts_with("TAVRO_TEST_JSC_"); });
    EXPECT_EQ(others, expected);
}

} // namespace
