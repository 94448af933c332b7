#include "glib/process_wait.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <thread>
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

// GLib reaps an ended child on its worker thread when SIGCHLD wakes it, some time after the
// child ended. One that ended just before the deadline and that GLib has not reaped yet has
// ended all the same: it is not killed, and comes out with its status and what it wrote. Here
// SIGCHLD is held back from the whole test before its first child starts, so that every thread
// GLib starts for it holds the signal back too (GLib's worker blocks every signal itself) and
// nothing reaps the child before the wait is over; the signal is let through only while the
// test waits for GLib to reap it at the end.
TEST(ProcessWait, ReportsAProcessThatEndedJustBeforeTheDeadlineButIsNotReapedYetAsEnded) {
    const EndedCase cases[] = {
        {{"/bin/true"}, true, ""},
        {{"/bin/sh", "-c", "echo 'first line' >&2; exit 3"}, false, "first line\n"},
    };
    sigset_t child_signal;
    sigset_t before;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &child_signal, &before), 0);
    // Whether `process` has ended and the kernel still holds its status, once it has ended.
    const auto ended_unreaped = [](GSubprocess* process) {
        const char* identifier = g_subprocess_get_identifier(process);
        if (identifier == nullptr) {
            return false;
        }
        const auto pid = static_cast<id_t>(std::atoi(identifier));
        for (int tries = 0; tries < 3000; ++tries) {
            siginfo_t info{};
            if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
                return false;
            }
            if (info.si_pid != 0) {
                return g_subprocess_get_identifier(process) != nullptr;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    const auto reaped = [&](GSubprocess* process) {
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
        wait_until_reaped(process);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &child_signal, nullptr), 0);
    };
    // Where GLib watches children through process descriptors rather than SIGCHLD, it may reap
    // one before the test gets to it all the same; such a try shows nothing and is made again.
    constexpr int tries_at_most = 20;
    for (const auto& [command, succeeded, errors] : cases) {
        GSubprocess* process = nullptr;
        for (int attempt = 1; process == nullptr; ++attempt) {
            if (attempt > tries_at_most) {
                ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
                GTEST_SKIP() << "GLib reaped the child before the wait in every try";
            }
            GSubprocess* started = start(command);
            ASSERT_NE(started, nullptr);
            if (ended_unreaped(started)) {
                process = started;
            } else {
                reaped(started);
                g_object_unref(started);
            }
        }
        const ProcessWait waited = wait_for_process(process, std::chrono::steady_clock::now());
        EXPECT_EQ(waited.outcome, ProcessWait::Outcome::Ended) << command.back();
        EXPECT_EQ(waited.succeeded, succeeded) << command.back();
        EXPECT_EQ(waited.errors, errors) << command.back();
        reaped(process);
        g_object_unref(process);
    }
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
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
