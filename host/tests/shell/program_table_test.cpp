/*
 * Checks the two steps from a program name sent by a page to a command on Linux. find_program
 * turns the text into a table entry or null, and linux_open_command turns that entry, the address,
 * a default opener and a list of directories into a program path with arguments, or a NotFound
 * error. A null entry selects the default opener, so a name that was given but not recognised has
 * to be caught between the two steps. The Linux tests share a fixture with two fake program
 * directories, searched in order.
 */
#include "recording_program.hpp"
#include "shell/open_command.hpp"
#include "shell/program_table.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// Case is ignored in the input, but macos_name keeps its own spelling, so FIREFOX gives Firefox.
// Two accepted texts may share one name: chrome and google chrome both give Google Chrome.
TEST(ProgramTable, AcceptsEveryKnownNameInAnyCase) {
    struct Case {
        std::string_view text;
        std::string_view macos_name;
    };
    const Case cases[] = {
        {"open", "open"},
        {"OPEN", "open"},
        {"start", "start"},
        {"Start", "start"},
        {"xdg-open", "xdg-open"},
        {"XDG-Open", "xdg-open"},
        {"gio", "gio"},
        {"GIO", "gio"},
        {"gnome-open", "gnome-open"},
        {"Gnome-Open", "gnome-open"},
        {"kde-open", "kde-open"},
        {"KDE-OPEN", "kde-open"},
        {"wslview", "wslview"},
        {"WslView", "wslview"},
        {"firefox", "Firefox"},
        {"Firefox", "Firefox"},
        {"FIREFOX", "Firefox"},
        {"chrome", "Google Chrome"},
        {"Chrome", "Google Chrome"},
        {"google chrome", "Google Chrome"},
        {"Google Chrome", "Google Chrome"},
        {"GOOGLE CHROME", "Google Chrome"},
        {"chromium", "Chromium"},
        {"Chromium", "Chromium"},
        {"safari", "Safari"},
        {"Safari", "Safari"},
        {"SAFARI", "Safari"},
    };
    for (const auto& [text, macos_name] : cases) {
        const OpenWithProgram* program = find_program(text);
        // ASSERT ends the test here, because the next line dereferences the pointer.
        ASSERT_NE(program, nullptr) << text;
        EXPECT_EQ(program->macos_name, macos_name) << text;
    }
}

TEST(ProgramTable, RefusesEveryOtherText) {
    // Matching covers the whole text without trimming or treating similar spellings as equal. The
    // sv suffix keeps the NUL in the safari entry, making it 7 characters long; as a plain literal
    // it would end at the NUL and equal the accepted name.
    const std::string_view unknown[] = {
        "",         "edge",    "google-chrome", "googlechrome", " firefox", "firefox ",
        "fire fox", "open -a", "/usr/bin/open", "safari\0"sv,   "chrome\n", "xdg_open",
        "Ｆirefox", // a full-width letter is not lower-cased into ASCII
    };
    for (const std::string_view text : unknown) {
        EXPECT_EQ(find_program(text), nullptr) << '"' << text << '"';
    }
}

TEST(ProgramTable, EveryEntryIsFoundUnderItsOwnText) {
    for (const OpenWithProgram& program : open_with_programs()) {
        // Compares addresses, not contents, so the lookup has to return a pointer into the same
        // storage that open_with_programs() exposes. Two entries with the same accepted text would
        // also fail, since one lookup can return only one of them.
        EXPECT_EQ(find_program(program.accepted), &program) << program.accepted;
        // These entries are looked up by file name in the directories, and an empty name is never
        // found there.
        if (program.linux_launch == LinuxLaunch::Executable) {
            EXPECT_FALSE(program.linux_executable.empty()) << program.accepted;
        }
    }
}

// Named programs live in fake system directories so the mapping is tested without them
// installed. The two directories show the search order and that non-programs are skipped.
class LinuxOpenCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Also creates first_ itself, which the file written next needs.
        fs::create_directories(first_ / "firefox"); // a directory is not a program
        // A new file from ofstream has no execute permission, so the search must pass over it and
        // take chromium from second_.
        std::ofstream(first_ / "chromium") << "not executable\n";
        fs::create_directories(second_);
        for (const char* name :
             {"gio", "gnome-open", "kde-open", "wslview", "firefox", "google-chrome", "chromium"}) {
            shell_fixture::write_recording_program(second_, name);
        }
        // gio is now runnable in both directories, so finding it in first_ shows that the order of
        // the list decides.
        shell_fixture::write_recording_program(first_, "gio");
    }

    [[nodiscard]] std::vector<std::string> directories() const {
        return {first_.string(), second_.string()};
    }

    // Declared before the two paths because members are initialised in declaration order and both
    // paths are built from it.
    shell_fixture::TempFolder folder_;
    fs::path first_ = folder_.path() / "local";
    fs::path second_ = folder_.path() / "system";
    const std::string opener_ = "/opt/opener";
    // The space shows that the address stays one argument and is not split.
    const std::string address_ = "https://example.com/a b";
};

TEST_F(LinuxOpenCommand, MapsEveryProgramToItsNearestEquivalent) {
    struct Case {
        std::optional<std::string_view> with;
        std::string program;
        std::vector<std::string> args;
    };
    const std::string second = second_.string();
    const std::vector<Case> cases = {
        {std::nullopt, opener_, {address_}},
        {"open", opener_, {address_}},
        {"XDG-open", opener_, {address_}},
        {"gio", (first_ / "gio").string(), {"open", address_}}, // the first directory wins
        {"gnome-open", second + "/gnome-open", {address_}},
        {"kde-open", second + "/kde-open", {address_}},
        {"wslview", second + "/wslview", {address_}},
        {"Firefox", second + "/firefox", {address_}},
        {"chrome", second + "/google-chrome", {address_}},
        {"Google Chrome", second + "/google-chrome", {address_}},
        {"chromium", second + "/chromium", {address_}},
    };
    for (const auto& [with, program, args] : cases) {
        const OpenWithProgram* named = with ? find_program(*with) : nullptr;
        // Without this check an unrecognised name would pass null on and quietly test the default
        // opener instead.
        ASSERT_TRUE(!with || named != nullptr) << *with;
        const auto command = linux_open_command(named, address_, opener_, directories());
        ASSERT_TRUE(command.ok()) << with.value_or("(none)") << ": " << command.error().message;
        EXPECT_EQ(*command, (OpenCommand{program, args})) << with.value_or("(none)");
    }
}

// Covers three reasons for the same error: safari and start have no Linux program even with both
// directories searched, firefox is given no directories, and gnome-open exists only in the
// directory left out. None of them may fall back to the default opener.
TEST_F(LinuxOpenCommand, ProgramsMissingHereAreNotFound) {
    const std::vector<std::string> nowhere;
    struct Case {
        std::string_view with;
        std::vector<std::string> directories;
    };
    const std::vector<Case> cases = {
        {"safari", directories()}, {"SAFARI", directories()},         {"start", directories()},
        {"firefox", nowhere},      {"gnome-open", {first_.string()}},
    };
    for (const auto& [with, searched] : cases) {
        const auto command = linux_open_command(find_program(with), address_, opener_, searched);
        ASSERT_FALSE(command.ok()) << with;
        EXPECT_EQ(command.error().code, runtime::ErrorCode::NotFound) << with;
        EXPECT_EQ(command.error().message, "No such file or directory") << with;
    }
}

TEST_F(LinuxOpenCommand, LooksUpBareNamesOnly) {
    const std::string names[] = {"", "../system/firefox", "/bin/sh", "system/firefox", "."};
    // Chosen so that the paths would reach a real program if they were simply joined:
    // system/firefox from the first directory and ../system/firefox from the second both lead to
    // the runnable firefox. They are refused for their form, not because the file is absent.
    const std::vector<std::string> searched = {folder_.path().string(), first_.string()};
    for (const std::string& name : names) {
        const auto found = find_executable(name, searched);
        ASSERT_FALSE(found.ok()) << name;
        EXPECT_EQ(found.error().code, runtime::ErrorCode::NotFound) << name;
        EXPECT_EQ(found.error().message, "No such file or directory") << name;
    }
}

} // namespace
} // namespace services::shell
