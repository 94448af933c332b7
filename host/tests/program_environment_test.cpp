#include "fixtures/shell_recording_program.hpp"
#include "runtime/program_environment.hpp"
#include "shell/launcher.hpp"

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

// The value `name` has in `entries` ("NAME=value"), if any.
std::optional<std::string> value_in(const std::vector<std::string>& entries,
                                    const std::string& name) {
    for (const std::string& entry : entries) {
        if (entry.starts_with(name + "=")) {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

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

// A program that writes the environment it was started with to "<name>.environment".
fs::path write_environment_program(const fs::path& folder, const std::string& name) {
    const fs::path program = folder / name;
    std::ofstream(program) << "#!/bin/sh\n"
                           << "record=\"$0.environment\"\n"
                           << "cat /proc/$$/environ > \"$record.part\"\n"
                           << "mv \"$record.part\" \"$record\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

std::optional<std::vector<std::string>> wait_for_environment(const fs::path& program) {
    const fs::path record = program.string() + ".environment";
    // The bound only keeps a broken launch from hanging the run; nothing is measured.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(record)) {
        if (std::chrono::steady_clock::now() > give_up) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream file(record, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    for (auto end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// A browser the opener starts may be built on the same engine: the options the program gave
// its own engine must not reach it, while everything of the user's does.
TEST(LaunchedEnvironment, IsTheUsersWithoutWhatTheProgramSetForItself) {
    shell_fixture::TempFolder folder;
    ASSERT_EQ(::setenv("TAVRO_TEST_LAUNCH_USER", "kept", 1), 0);
    ASSERT_EQ(::setenv("TAVRO_TEST_LAUNCH_USERS_OPTION", "true", 1), 0);
    ASSERT_TRUE(runtime::set_program_variable("TAVRO_TEST_LAUNCH_OPTION", "false"));
    EXPECT_FALSE(runtime::set_program_variable("TAVRO_TEST_LAUNCH_USERS_OPTION", "false"));

    const fs::path program = write_environment_program(folder.path(), "opener");
    ASSERT_TRUE(services::shell::launch_detached(program.string(), {}).ok());
    auto seen = wait_for_environment(program);
    ASSERT_TRUE(seen.has_value()) << "the program never ran";
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_OPTION"), std::nullopt);
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_USER"), "kept");
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_USERS_OPTION"), "true");
    std::vector<std::string> expected = runtime::user_environment();
    std::sort(seen->begin(), seen->end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*seen, expected);
}

} // namespace
