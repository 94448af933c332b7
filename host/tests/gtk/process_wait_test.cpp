/*
 * Runs real child processes through wait_for_process and checks the outcome, the success flag and
 * the collected standard error. Each test starts its child with start, passes an absolute
 * steady-clock deadline, and drops its own reference to the GSubprocess afterwards. Between them
 * the tests cover a child that ends by itself, one still running at the deadline, and a caller
 * whose main context has work waiting.
 */
#include "gtk/process_wait.hpp"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace runtime::gtk {
namespace {

using namespace std::chrono_literals;

GSubprocess* start(const std::vector<const char*>& command) {
    // g_subprocess_newv needs a null-terminated array. Adding the null to a copy keeps it out of
    // the callers' lists, so command.back() is still the last argument and can name a failing
    // case.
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

struct EndedCase {
    std::vector<const char*> command;
    bool succeeded;
    std::string errors;
};

TEST(ProcessWait, GivesTheStatusAndStandardErrorOfAProcessThatEnds) {
    // Ended covers every way a child can finish by itself: the shell that sends itself SIGTERM has
    // no exit status, yet counts as ended without success.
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
    // With exec, sleep takes over the shell's own process, so the kill hits the process that
    // sleeps and no grandchild survives it.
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
        // GLib allows this question only once the process has ended, and the signal number only if
        // a signal ended it, hence the order of these checks.
        ASSERT_TRUE(g_subprocess_get_if_signaled(process));
        EXPECT_EQ(g_subprocess_get_term_sig(process), SIGKILL);
        g_object_unref(process);
    }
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
    // A null context means the global default one. The idle source is ready at once, so a single
    // turn of that context would raise ran to 1.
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
} // namespace runtime::gtk
