// A fatal error's line names the thread that writes it: the one a caller cannot get wrong.
#include "notes_app.hpp"
#include "runtime/report.hpp"
#include "runtime/thread_name.hpp"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>

namespace runtime {
namespace {

std::string system_name() {
    std::array<char, 16> name{};
    pthread_getname_np(pthread_self(), name.data(), name.size());
    return name.data();
}

struct Named {
    std::string line;
    // What the system then holds for the thread, which a debugger and `ps -L` show.
    std::string system;
};

// Runs `name_it` on a new thread, then has it write a fatal error's line.
Named on_a_thread(const std::function<void()>& name_it) {
    Named named;
    ::testing::internal::CaptureStderr();
    std::thread([&] {
        name_it();
        report_fatal_error("gave up");
        named.system = system_name();
    }).join();
    named.line = ::testing::internal::GetCapturedStderr();
    return named;
}

TEST(ThreadName, NamesTheThreadThatWritesTheLine) {
    use_for_reports(notes_program());
    struct Case {
        const char* name;
        std::function<void()> name_it;
        std::string thread;
        std::string system;
    };
    const Case cases[] = {
        {"a name the program gives", [] { name_this_thread("context"); }, "context", "context"},
        {"a long name whole, though the system keeps 15 bytes",
         [] { name_this_thread("gen-app-context-builder"); }, "gen-app-context-builder",
         "gen-app-context"},
        {"the system's name cut between characters, not within one",
         [] { name_this_thread("abcdefghijklmn\xC3\xA4"); }, "abcdefghijklmn\xC3\xA4",
         "abcdefghijklmn"},
        {"a name a library gave its thread through the system",
         [] { pthread_setname_np(pthread_self(), "gdbus"); }, "gdbus", "gdbus"},
        {"the program's name over the library's",
         [] {
             pthread_setname_np(pthread_self(), "gdbus");
             name_this_thread("context");
         },
         "context", "context"},
    };
    for (const Case& c : cases) {
        const Named named = on_a_thread(c.name_it);
        EXPECT_EQ(named.line, "notes: fatal error on thread '" + c.thread + "': gave up\n")
            << c.name;
        EXPECT_EQ(named.system, c.system) << c.name;
    }
    use_for_reports({});
}

// The thread that started the process runs the event loop, and its lines say 'main'. Its system
// name is the program's, which tools find the program by: naming it leaves that alone.
TEST(ThreadName, TheFirstThreadIsMainAndKeepsTheProgramsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string program = system_name();
    EXPECT_EQ(this_thread_name(), "main");
    std::thread([] { name_this_thread("other"); }).join();
    EXPECT_EQ(this_thread_name(), "main") << "a name given on one thread belongs to it alone";
    EXPECT_EXIT(
        {
            name_this_thread("ui");
            if (system_name() != program) {
                report("the program's name became " + system_name());
            }
            end_with_fatal_error("gave up");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "^fatal error on thread 'ui': gave up\n$");
}

} // namespace
} // namespace runtime
