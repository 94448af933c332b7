// What the program makes of the log messages GLib, the toolkit and the engine raise in it: each
// one GLib would end the process for ends it with the program's line and status instead, the
// others are written as GLib writes them, and what no writer sees ends as GLib ends it.
#define G_LOG_DOMAIN "Tavro"

#include "glib/fatal_log.hpp"
#include "runtime/program.hpp"
#include "runtime/report.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace runtime::glib {
namespace {

int positive_or_zero(int value) {
    g_return_val_if_fail(value > 0, 0);
    return value;
}

// The program's start as far as its messages go, then `raise`, then a normal end.
void run_and_raise(const std::function<void()>& raise) {
    // GLib also writes a failed assertion to standard output ("Bail out! ..."), which would land
    // among the lines of the tests. Where it cannot go, the child ends with a status no case
    // expects.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::_Exit(3);
    }
    use_for_reports({.log_prefix = "tavro: ",
                     .fatal_error_status = 101,
                     .first_page_colour = std::nullopt,
                     .link_opening = std::nullopt});
    end_on_fatal_library_messages();
    raise();
    end_process(0);
}

TEST(FatalLog, EndsWithTheProgramsLineWhereGLibWouldEndAndPassesTheRestOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto ours = [](const std::string& message) {
        return "^tavro: fatal error on thread 'main': a library the program runs on failed: " +
               message + "\n$";
    };
    // GLib's own form: "(program:pid): Domain-LEVEL **: time: message", after an empty line.
    const auto glibs = [](const std::string& level, const std::string& message) {
        return "^\n\\([^)]*:[0-9]+\\): Tavro-" + level + " \\*\\*: [0-9:.]+: " + message + "\n$";
    };
    const auto own_handler = [] {
        g_log_set_handler(
            "Tavro",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            g_log_default_handler, nullptr);
    };
    struct Case {
        const char* name;
        // G_DEBUG as the program starts with it, which GLib reads as it loads.
        const char* g_debug;
        std::function<void()> raise;
        std::function<bool(int)> ends;
        std::string output;
    };
    const Case cases[] = {
        {"an error through the old API", nullptr, [] { g_error("gave up"); },
         ::testing::ExitedWithCode(101), ours("Tavro: gave up")},
        {"an error through the structured API", nullptr,
         [] { g_log_structured("Tavro", G_LOG_LEVEL_ERROR, "MESSAGE", "gave up"); },
         ::testing::ExitedWithCode(101), ours("Tavro: gave up")},
        {"an error with no domain, its words escaped", nullptr,
         [] { g_log(nullptr, G_LOG_LEVEL_ERROR, "gave\nup"); }, ::testing::ExitedWithCode(101),
         ours("gave\\\\nup")},
        {"a warning logged as fatal through the structured API", nullptr,
         [] {
             g_log_structured("Tavro",
                              static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_FLAG_FATAL),
                              "MESSAGE", "careful");
         },
         ::testing::ExitedWithCode(101), ours("Tavro: careful")},
        {"a warning through the old API is GLib's to write", nullptr, [] { g_warning("careful"); },
         ::testing::ExitedWithCode(0), glibs("WARNING", "careful")},
        {"a warning through the structured API is GLib's to write", nullptr,
         [] { g_log_structured("Tavro", G_LOG_LEVEL_WARNING, "MESSAGE", "careful"); },
         ::testing::ExitedWithCode(0), glibs("WARNING", "careful")},
        {"a warning made fatal by G_DEBUG, through the old API", "fatal-warnings",
         [] { g_warning("careful"); }, ::testing::ExitedWithCode(101), ours("Tavro: careful")},
        {"a warning made fatal by G_DEBUG, through the structured API", "fatal-warnings",
         [] { g_log_structured("Tavro", G_LOG_LEVEL_WARNING, "MESSAGE", "careful"); },
         ::testing::ExitedWithCode(101), ours("Tavro: careful")},
        {"a failed check made fatal by G_DEBUG", "fatal-criticals",
         [] { (void)positive_or_zero(-1); }, ::testing::ExitedWithCode(101),
         ours("Tavro: [^\n]*positive_or_zero[^\n]*: assertion 'value > 0' failed")},
        {"a warning is not made fatal with the criticals", "fatal-criticals",
         [] { g_warning("careful"); }, ::testing::ExitedWithCode(0), glibs("WARNING", "careful")},
        {"a warning made fatal by g_log_set_always_fatal", nullptr,
         [] {
             g_log_set_always_fatal(
                 static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_WARNING));
             g_log_structured("Tavro", G_LOG_LEVEL_WARNING, "MESSAGE", "careful");
         },
         ::testing::ExitedWithCode(101), ours("Tavro: careful")},
        {"a warning made fatal by its domain's mask, through the old API", nullptr,
         [] {
             g_log_set_fatal_mask("Tavro", G_LOG_LEVEL_WARNING);
             g_warning("careful");
         },
         ::testing::ExitedWithCode(101), ours("Tavro: careful")},
        // GLib applies a domain's mask to the old API only.
        {"a domain's mask leaves the structured API alone", nullptr,
         [] {
             g_log_set_fatal_mask("Tavro", G_LOG_LEVEL_WARNING);
             g_log_structured("Tavro", G_LOG_LEVEL_WARNING, "MESSAGE", "careful");
         },
         ::testing::ExitedWithCode(0), glibs("WARNING", "careful")},
        // A domain's own handler sees the message instead of the program's, and hands GLib's
        // writer, and so the program's, a warning no longer marked fatal: GLib's trap.
        {"a warning made fatal in a domain with a handler of its own", "fatal-warnings",
         [&own_handler] {
             own_handler();
             g_warning("careful");
         },
         ::testing::KilledBySignal(SIGTRAP), glibs("WARNING", "careful")},
        {"an error in a domain with a handler of its own", nullptr,
         [&own_handler] {
             own_handler();
             g_error("gave up");
         },
         ::testing::ExitedWithCode(101), ours("Tavro: gave up")},
        // Written with g_printerr, no log message, then an abort.
        {"a failed assertion is GLib's", nullptr,
         [] {
             const int value = -1;
             g_assert(value > 0);
         },
         ::testing::KilledBySignal(SIGABRT),
         "^\\*\\*\nTavro:ERROR:[^\n]*fatal_log_test.cpp:[0-9]+:[^\n]*: assertion failed: "
         "\\(value > 0\\)\n"},
    };
    for (const Case& c : cases) {
        if (c.g_debug != nullptr) {
            setenv("G_DEBUG", c.g_debug, 1);
        } else {
            unsetenv("G_DEBUG");
        }
        EXPECT_EXIT(run_and_raise(c.raise), c.ends, c.output) << c.name;
        unsetenv("G_DEBUG");
    }
}

} // namespace
} // namespace runtime::glib
