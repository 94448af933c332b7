#include "glib/process_wait.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace runtime::glib {
namespace {

using namespace std::chrono_literals;

GSubprocess* start(const std::vector<const char*>& command) {
    std::vector<const char*> argv = command;
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* process =
        g_subprocess_newv(argv.data(),
                          static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                        G_SUBPROCESS_FLAGS_STDERR_PIPE),
                          &error);
    EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
    return process;
}

// Until GLib has reaped the process, which then has no identifier: it has ended.
void wait_until_reaped(GSubprocess* process) {
    for (int tries = 0; g_subprocess_get_identifier(process) != nullptr && tries < 3000; ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(g_subprocess_get_identifier(process), nullptr);
}

struct EndedCase {
    std::vector<const char*> command;
    bool succeeded;
    std::string errors;
};

TEST(ProcessWait, GivesTheStatusAndStandardErrorOfAProcessThatEnds) {
    const EndedCase cases[] = {
        {{"/bin/true"}, true, ""},
        {{"/bin/sh", "-c", "echo 'first line' >&2; echo second >&2; exit 3"},
         false,
         "first line\nsecond\n"},
        {{"/bin/sh", "-c", "echo only out; exit 0"}, true, ""},
        {{"/bin/sh", "-c", "kill -TERM $$"}, false, ""},
    };
    for (const auto& [command, succeeded, errors] : cases) {
        GSubprocess* process = start(command);
        ASSERT_NE(process, nullptr);
        const ProcessWait waited =
            wait_for_process(process, std::chrono::steady_clock::now() + 30s);
        EXPECT_EQ(waited.outcome, ProcessWait::Outcome::Ended) << command.back();
        EXPECT_EQ(waited.succeeded, succeeded) << command.back();
        EXPECT_EQ(waited.errors, errors) << command.back();
        g_object_unref(process);
    }
}

TEST(ProcessWait, KillsAProcessStillRunningAtTheDeadline) {
    for (const auto& command : {std::vector<const char*>{"/bin/sh", "-c", "exec sleep 600"},
                                // One that has already written part of a line.
                                {"/bin/sh", "-c", "printf 'half a' >&2; exec sleep 600"}}) {
        GSubprocess* process = start(command);
        ASSERT_NE(process, nullptr);
        const ProcessWait waited =
            wait_for_process(process, std::chrono::steady_clock::now() + 200ms);
        EXPECT_EQ(waited.outcome, ProcessWait::Outcome::TimedOut);
        EXPECT_FALSE(waited.succeeded);
        // Killed, not left running: it ends by the kill signal.
        ASSERT_TRUE(g_subprocess_wait(process, nullptr, nullptr));
        ASSERT_TRUE(g_subprocess_get_if_signaled(process));
        EXPECT_EQ(g_subprocess_get_term_sig(process), SIGKILL);
        g_object_unref(process);
    }
}

// A wait begun only after the deadline, as when the caller took longer to get to it than the
// process had: whether the process is killed depends on whether it still runs, not on the clock.
TEST(ProcessWait, ReportsAProcessThatEndedBeforeALateWaitAsEnded) {
    const EndedCase cases[] = {
        {{"/bin/true"}, true, ""},
        {{"/bin/sh", "-c", "echo 'first line' >&2; echo second >&2; exit 3"},
         false,
         "first line\nsecond\n"},
    };
    for (const auto& [command, succeeded, errors] : cases) {
        GSubprocess* process = start(command);
        ASSERT_NE(process, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + 100ms;
        wait_until_reaped(process);
        std::this_thread::sleep_until(deadline + 50ms);
        const ProcessWait waited = wait_for_process(process, deadline);
        EXPECT_EQ(waited.outcome, ProcessWait::Outcome::Ended) << command.back();
        EXPECT_EQ(waited.succeeded, succeeded) << command.back();
        EXPECT_EQ(waited.errors, errors) << command.back();
        g_object_unref(process);
    }
}

// Its standard error still open in a child of its own that outlives it: what it wrote is read,
// and the end of the pipe is not waited for. The child ends by itself should the test fail
// before it can end it.
TEST(ProcessWait, ReportsAProcessThatEndedAsEndedThoughItsChildKeepsItsErrorsOpen) {
    for (const bool late : {false, true}) {
        GSubprocess* process = start({"/bin/sh", "-c", "sleep 30 & echo $! >&2; exit 0"});
        ASSERT_NE(process, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + 300ms;
        if (late) {
            wait_until_reaped(process);
            std::this_thread::sleep_until(deadline + 50ms);
        }
        const ProcessWait waited = wait_for_process(process, deadline);
        EXPECT_EQ(waited.outcome, ProcessWait::Outcome::Ended) << late;
        EXPECT_TRUE(waited.succeeded) << late;
        // The child's process id, which also lets the test end it.
        const int child = std::atoi(waited.errors.c_str());
        ASSERT_GT(child, 1) << waited.errors;
        EXPECT_EQ(waited.errors, std::to_string(child) + "\n");
        ::kill(child, SIGKILL);
        g_object_unref(process);
    }
}

// GLib reaps an ended child on its worker thread some time after it ended (at once, where it
// watches children through process descriptors), so a test cannot hold one ended and unreaped
// through GLib. The question to the kernel is asked here of children GLib does not watch, and
// the wait is given the kernel's answer for a child it does.
struct KernelCase {
    const char* what;
    // What the child does; it runs in a forked copy of the test, so only async-signal-safe calls.
    void (*child)();
    ChildState::Is is;
    bool succeeded;
};

TEST(ProcessWait, AsksTheKernelAboutAChildWithoutReapingIt) {
    const KernelCase cases[] = {
        {"ends with status 0", [] { ::_exit(0); }, ChildState::Is::EndedUnreaped, true},
        {"ends with status 3", [] { ::_exit(3); }, ChildState::Is::EndedUnreaped, false},
        {"is killed",
         [] {
             ::kill(::getpid(), SIGKILL);
             ::_exit(0);
         },
         ChildState::Is::EndedUnreaped, false},
        {"still runs",
         [] {
             for (;;) {
                 ::pause();
             }
         },
         ChildState::Is::Running, false},
    };
    for (const auto& [what, child, is, succeeded] : cases) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            child();
        }
        if (is == ChildState::Is::EndedUnreaped) {
            // Until it has ended, leaving it unreaped.
            siginfo_t info{};
            ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
        }
        const ChildState state = ask_kernel_about_child(pid);
        EXPECT_EQ(state.is, is) << what;
        EXPECT_EQ(state.succeeded, succeeded) << what;
        if (is == ChildState::Is::Running) {
            ::kill(pid, SIGKILL);
        }
        // The question left the child to its owner, who reaps it now; after that it is reaped.
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid) << what;
        EXPECT_EQ(ask_kernel_about_child(pid).is, ChildState::Is::Reaped) << what;
    }
}

// The child of /bin/sh below once it has written its line and closed its standard error: it runs
// sleep then, and has nothing more to write.
bool done_writing(GSubprocess* process) {
    const std::string comm = std::string("/proc/") + g_subprocess_get_identifier(process) + "/comm";
    for (int tries = 0; tries < 3000; ++tries) {
        std::ifstream file(comm);
        std::string name;
        if (std::getline(file, name) && name == "sleep") {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// At the deadline the kernel's word decides: a child it reports as ended and not yet reaped is
// not killed, and comes out with the status the kernel gave and what it wrote; one it reports as
// running is killed. The child here runs on in truth, so that a kill would show.
TEST(ProcessWait, TakesTheKernelsWordAtTheDeadline) {
    struct Case {
        ChildState said;
        ProcessWait::Outcome outcome;
        bool succeeded;
        std::string errors;
    };
    const Case cases[] = {
        {{ChildState::Is::EndedUnreaped, true}, ProcessWait::Outcome::Ended, true, "first line\n"},
        {{ChildState::Is::EndedUnreaped, false},
         ProcessWait::Outcome::Ended,
         false,
         "first line\n"},
        {{ChildState::Is::Running, false}, ProcessWait::Outcome::TimedOut, false, ""},
    };
    for (const Case& test : cases) {
        GSubprocess* process =
            start({"/bin/sh", "-c", "echo 'first line' >&2; exec 2>&-; exec sleep 600"});
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(done_writing(process));
        const pid_t pid = std::atoi(g_subprocess_get_identifier(process));
        std::vector<pid_t> asked;
        const ProcessWait waited =
            wait_for_process(process, std::chrono::steady_clock::now(), [&](pid_t child) {
                asked.push_back(child);
                return test.said;
            });
        EXPECT_EQ(asked, std::vector<pid_t>{pid});
        EXPECT_EQ(waited.outcome, test.outcome);
        EXPECT_EQ(waited.succeeded, test.succeeded);
        EXPECT_EQ(waited.errors, test.errors);
        const bool killed = test.outcome == ProcessWait::Outcome::TimedOut;
        if (!killed) {
            // Still there to be killed here: the wait did not.
            EXPECT_EQ(::kill(pid, 0), 0);
            g_subprocess_force_exit(process);
        }
        ASSERT_TRUE(g_subprocess_wait(process, nullptr, nullptr));
        ASSERT_TRUE(g_subprocess_get_if_signaled(process));
        EXPECT_EQ(g_subprocess_get_term_sig(process), SIGKILL);
        g_object_unref(process);
    }
}

TEST(ProcessWait, KillsAProcessStillRunningWhenALateWaitBegins) {
    GSubprocess* process = start({"/bin/sh", "-c", "echo said >&2; exec sleep 600"});
    ASSERT_NE(process, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 100ms;
    std::this_thread::sleep_until(deadline + 400ms);
    const ProcessWait waited = wait_for_process(process, deadline);
    EXPECT_EQ(waited.outcome, ProcessWait::Outcome::TimedOut);
    EXPECT_FALSE(waited.succeeded);
    ASSERT_TRUE(g_subprocess_wait(process, nullptr, nullptr));
    ASSERT_TRUE(g_subprocess_get_if_signaled(process));
    EXPECT_EQ(g_subprocess_get_term_sig(process), SIGKILL);
    g_object_unref(process);
}

TEST(ProcessWait, DoesNotRunWhatTheCallersContextHasScheduled) {
    int ran = 0;
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle,
        [](gpointer data) {
            ++*static_cast<int*>(data);
            return G_SOURCE_REMOVE;
        },
        &ran, nullptr);
    g_source_attach(idle, nullptr);
    GSubprocess* process = start({"/bin/true"});
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(wait_for_process(process, std::chrono::steady_clock::now() + 30s).outcome,
              ProcessWait::Outcome::Ended);
    EXPECT_EQ(ran, 0);
    g_source_destroy(idle);
    g_source_unref(idle);
    g_object_unref(process);
}

} // namespace
} // namespace runtime::glib
