/*
 * Launches small scripts with launch_detached and checks what they were started with. A test
 * writes a script into a temporary folder, launches it, waits for the record the script leaves
 * beside itself, and compares that with what was asked for: arguments, session, descriptors,
 * signals or environment. Launches that fail are checked through the returned error instead. Some
 * tests change state of the whole test process; descriptors and signal settings are put back,
 * while environment variables stay set.
 */
#include "environment_entries.hpp"
#include "recording_program.hpp"
#include "runtime/program_environment.hpp"
#include "shell/launcher.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace services::shell {
namespace {

namespace fs = std::filesystem;
using shell_fixture::wait_for_recording;
using shell_fixture::write_recording_program;

class Launcher : public ::testing::Test {
  protected:
    shell_fixture::TempFolder folder_;
};

// Every argument arrives exactly as given, one argument each: no shell ever reads them.
TEST_F(Launcher, PassesArgumentsVerbatim) {
    const fs::path injected = folder_.path() / "INJECTED";
    // Should a shell read one of the arguments built from this, the command would create the
    // INJECTED file, whose absence is checked after all the runs.
    const std::string touch = "touch " + injected.string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"https://example.com/"},
        {"https://example.com/a b c"},
        {R"(https://ab"c'd)"},
        {"https://ab; " + touch},
        {"https://ab$(" + touch + ")"},
        {"https://ab`" + touch + "`"},
        {"https://ab|" + touch + " &"},
        {"https://ab\n" + touch},
        {"*", "~", "$HOME", "-a", "--help"},
        {"", "second after an empty one"},
        {"open", "https://example.com/"},
    };
    int run = 0;
    for (const std::vector<std::string>& args : cases) {
        // A new name for each run, opener-0, opener-1 and so on, keeps the record of an earlier
        // case from being taken for this one's.
        const fs::path program =
            write_recording_program(folder_.path(), "opener-" + std::to_string(run++));
        ASSERT_TRUE(launch_detached(program.string(), args).ok());
        const auto recording = wait_for_recording(program);
        ASSERT_TRUE(recording.has_value()) << "the program never ran";
        EXPECT_EQ(recording->program, program.string());
        EXPECT_EQ(recording->args, args);
    }
    EXPECT_FALSE(fs::exists(injected)) << "an argument was read by a shell";
}

// Descriptors without close-on-exec at the given numbers, as a library of ours might leave them;
// numbers already in use are left alone.
class InheritableDescriptors {
  public:
    explicit InheritableDescriptors(std::initializer_list<int> numbers) {
        // The source sits far above the numbers, so it cannot take one of them itself.
        const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Gives the lowest free descriptor from 200 up. The first one is then closed, because open
        // takes the lowest free number, perhaps 3, which would otherwise look in use below.
        const int source = ::fcntl(opened, F_DUPFD_CLOEXEC, 200);
        ::close(opened);
        for (const int number : numbers) {
            // F_GETFD fails on a number that is not open, which is how a free number is told from
            // one in use.
            const int flags = ::fcntl(number, F_GETFD);
            if (flags < 0) {
                // dup2 does not carry close-on-exec over to the copy, so the new descriptor is
                // inheritable although its source is not.
                if (::dup2(source, number) == number) {
                    opened_.push_back(number);
                    inheritable_.push_back(number);
                }
            } else if (::fcntl(number, F_SETFD, flags & ~FD_CLOEXEC) == 0) {
                // Inherited from whatever runs the tests: lent to the test, given back as found.
                lent_.emplace_back(number, flags);
                inheritable_.push_back(number);
            }
        }
        ::close(source);
    }
    // A copy would close the same numbers a second time, by when they might belong to something
    // else.
    InheritableDescriptors(const InheritableDescriptors&) = delete;
    InheritableDescriptors& operator=(const InheritableDescriptors&) = delete;
    ~InheritableDescriptors() {
        for (const int number : opened_) {
            ::close(number);
        }
        for (const auto& [number, flags] : lent_) {
            ::fcntl(number, F_SETFD, flags);
        }
    }

    // Holds the numbers in the order they were given and leaves out those that could not be
    // prepared, so a test can compare it with its own list before relying on it.
    [[nodiscard]] const std::vector<int>& inheritable() const { return inheritable_; }

  private:
    // The numbers of both lists below; the destructor needs them apart, since it closes the ones
    // opened here but only resets the flags of the others.
    std::vector<int> inheritable_;
    std::vector<int> opened_;
    // Each number with the descriptor flags it had before.
    std::vector<std::pair<int, int>> lent_;
};

TEST_F(Launcher, DetachesTheProgramFromUs) {
    const fs::path program = write_recording_program(folder_.path(), "opener");
    // Declared outside the block so that the result outlives the descriptors, which need to be
    // open only during the launch.
    runtime::Result<void> launched;
    {
        // Right above the standard streams, where the launcher keeps its own report pipe, and
        // far above them.
        const InheritableDescriptors inherited({3, 4, 5, 6, 50});
        ASSERT_EQ(inherited.inheritable(), (std::vector<int>{3, 4, 5, 6, 50}))
            << "some of these descriptors could not be made inheritable";
        launched = launch_detached(program.string(), {"https://example.com/"});
    }
    ASSERT_TRUE(launched.ok()) << launched.error().message;

    const auto recording = wait_for_recording(program);
    ASSERT_TRUE(recording.has_value()) << "the program never ran";
    // A session has the process id of its leader, so equal numbers show that the program leads a
    // session of its own.
    EXPECT_EQ(recording->session, recording->pid) << "not a session leader";
    EXPECT_NE(recording->session, ::getsid(0));
    EXPECT_EQ(recording->standard_streams,
              (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}));
    EXPECT_EQ(recording->other_descriptors, std::vector<std::string>{})
        << "our descriptors leaked into the program";
}

// Blocked and ignored signals survive exec; the launched program must start with neither.
TEST_F(Launcher, ResetsSignalMaskAndDispositions) {
    // Two different signals, one blocked and one ignored, so that each check below can fail only
    // for its own reason.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t previous_mask;
    // The mask belongs to the calling thread, and a child forked from that thread inherits it.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous_action {};
    ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &previous_action), 0);

    const fs::path program = write_recording_program(folder_.path(), "opener");
    // The result is not asserted until the mask and the action are restored: a failing ASSERT
    // leaves the test at once and would skip the restoring.
    const auto launched = launch_detached(program.string(), {});

    ::sigaction(SIGUSR2, &previous_action, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ASSERT_TRUE(launched.ok()) << launched.error().message;

    const auto recording = wait_for_recording(program);
    ASSERT_TRUE(recording.has_value()) << "the program never ran";
    // Signal n is bit n - 1 of the recorded masks: signal 10, for example, gives 1 << 9, or 0x200.
    const auto bit = [](int signal) { return 1ULL << (signal - 1); };
    EXPECT_EQ(recording->blocked_signals & bit(SIGUSR1), 0U);
    EXPECT_EQ(recording->ignored_signals & bit(SIGUSR2), 0U);
}

// The launch returns as soon as the program has started: the program here is still waiting
// for us when it does. Afterwards no child of ours is left, not even a zombie.
TEST_F(Launcher, NeitherWaitsForNorAdoptsTheProgram) {
    const fs::path program = write_recording_program(folder_.path(), "opener", {.gated = true});
    ASSERT_TRUE(launch_detached(program.string(), {"https://example.com/"}).ok());

    // With no record yet, the launch must have returned before the program finished.
    EXPECT_FALSE(fs::exists(shell_fixture::record_path(program)));
    // Cleared so that an ECHILD left by an earlier call cannot satisfy the check below.
    errno = 0;
    // Asks about any child: 0 would mean one still running and a process id one that had ended
    // unreaped. Only -1 with ECHILD means there is none, so the test process must have no other
    // children here.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    shell_fixture::release(program);
    const auto recording = wait_for_recording(program);
    ASSERT_TRUE(recording.has_value()) << "the program never ran";
    EXPECT_EQ(recording->args, std::vector<std::string>{"https://example.com/"});
}

TEST_F(Launcher, ReportsWhyTheProgramDidNotStart) {
    const fs::path plain_file = folder_.path() / "plain";
    // The content would run, but the file gets no execute permission, and without any execute bit
    // even root is refused.
    std::ofstream(plain_file) << "#!/bin/sh\n";
    fs::permissions(plain_file, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path bad_interpreter = folder_.path() / "bad-interpreter";
    // This script exists and is executable; the missing file is its interpreter, and exec reports
    // that with the same error as a missing program.
    std::ofstream(bad_interpreter) << "#!" << (folder_.path() / "nowhere").string() << "\n";
    fs::permissions(bad_interpreter, fs::perms::owner_all);

    struct Case {
        std::string program;
        std::string reason;
        runtime::ErrorCode code;
    };
    using enum runtime::ErrorCode;
    // The code follows the system's reason: a missing file gives NotFound and a denied one
    // SystemError. A folder counts as denied, an empty name as missing.
    const std::vector<Case> cases = {
        {(folder_.path() / "missing").string(), "No such file or directory", NotFound},
        {bad_interpreter.string(), "No such file or directory", NotFound},
        {plain_file.string(), "Permission denied", SystemError},
        {folder_.path().string(), "Permission denied", SystemError},
        {"", "No such file or directory", NotFound},
    };
    for (const auto& [program, reason, code] : cases) {
        const auto launched = launch_detached(program, {"https://example.com/"});
        ASSERT_FALSE(launched.ok()) << program;
        EXPECT_EQ(launched.error().message, reason) << program;
        EXPECT_EQ(launched.error().code, code) << program;
    }
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a failed launch left a child behind";
}

using test_support::value_in;

// A program that writes the environment it was started with to "<name>.environment".
fs::path write_environment_program(const fs::path& folder, const std::string& name) {
    const fs::path program = folder / name;
    // The kernel's environ file shows the environment as it was at exec, without variables the
    // shell adds later. Writing to a .part file and renaming it means that the record, once it
    // exists, is complete.
    std::ofstream(program) << "#!/bin/sh\n"
                           << "record=\"$0.environment\"\n"
                           << "cat /proc/$$/environ > \"$record.part\"\n"
                           << "mv \"$record.part\" \"$record\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// Polls for the record and splits it into "NAME=value" entries, or gives nullopt if none appears
// in time.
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
    // Reads the raw bytes, since the null bytes are the separators and blanks may belong to a
    // value.
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    // Each entry ends with a null byte. For "A=1\0B=2\0" the first end is 3 and start moves to 4;
    // the next end is 7 and start becomes 8, where no further null byte is found.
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
    // Variables set directly with setenv stand for the user's; those set through
    // set_program_variable are the program's own.
    ASSERT_EQ(::setenv("TAVRO_TEST_LAUNCH_USER", "kept", 1), 0);
    ASSERT_EQ(::setenv("TAVRO_TEST_LAUNCH_USERS_OPTION", "true", 1), 0);
    ASSERT_TRUE(runtime::set_program_variable("TAVRO_TEST_LAUNCH_OPTION", "false"));
    // The user has already given this name, so the call reports false and "true" must reach the
    // launched program.
    EXPECT_FALSE(runtime::set_program_variable("TAVRO_TEST_LAUNCH_USERS_OPTION", "false"));

    const fs::path program = write_environment_program(folder.path(), "opener");
    ASSERT_TRUE(services::shell::launch_detached(program.string(), {}).ok());
    auto seen = wait_for_environment(program);
    ASSERT_TRUE(seen.has_value()) << "the program never ran";
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_OPTION"), std::nullopt);
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_USER"), "kept");
    EXPECT_EQ(value_in(*seen, "TAVRO_TEST_LAUNCH_USERS_OPTION"), "true");
    // The whole environment is compared too, which catches entries lost or added that the single
    // checks do not name. Both sides are sorted because the order of entries does not matter here.
    std::vector<std::string> expected = runtime::user_environment();
    std::sort(seen->begin(), seen->end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*seen, expected);
}

} // namespace
} // namespace services::shell
