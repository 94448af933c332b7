// What the program does when its web process ends or its display goes away while it runs.
#include "notes_app.hpp"
#include "runtime/backend/faults.hpp"
#include "runtime/backend/thread_pool.hpp"
#include "runtime/report.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace runtime::backend {
namespace {

using Step = WebProcessAnswer::Step;
using std::chrono::seconds;

// An expected line is put together from a reason, such as this one, and one of the two endings
// below.
const std::string crashed = "the page's web process crashed or was killed";
const std::string again = "; loading the page again";
// The numbers are spelled out here, so a change to the limit or to the time span has to be made in
// this text and in the cases below.
const std::string given_up =
    ", and has ended 3 times within 60 seconds; not loading the page again";

struct End {
    // Since the first end of the case.
    WebProcessEnds::Clock::duration at;
    // Cases that are only about timing leave the reason out and get this one.
    WebProcessEnd why = WebProcessEnd::Crashed;
};

// An end counts while it is less than 60 seconds old, and the third one that counts ends the
// program. Ends at 0, 30 and 59.999 seconds make three; with the last at 60 the first has just
// dropped out, which leaves two. Ends 40 seconds apart never have more than two in the span,
// however long they go on.
TEST(WebProcessEnds, LoadsThePageAgainUntilTheThirdEndWithinAMinute) {
    struct Case {
        const char* name;
        std::vector<End> ends;
        // The answer to each end, in turn.
        std::vector<WebProcessAnswer> answers;
    };
    // The first case spaces its ends 61 seconds apart, so each stands alone in the count and only
    // the wording of the reason varies. In the case with the quiet hour, the ends at 0 and 1 are
    // long gone by 3600, so the count reaches three only at 3602.
    const std::vector<Case> cases = {
        {"each reason the engine gives is named",
         {{seconds(0), WebProcessEnd::Crashed},
          {seconds(61), WebProcessEnd::OverMemoryLimit},
          {seconds(122), WebProcessEnd::EndedOnRequest},
          {seconds(183), WebProcessEnd::Unresponsive}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, "the page's web process went over its memory limit" + again},
          {Step::LoadAgain, "the page's web process was ended on request" + again},
          {Step::LoadAgain,
           "the page's web process did not answer for 10 seconds and was ended" + again}}},
        {"a loop of ends at once stops at the third",
         {{seconds(0)}, {seconds(1)}, {seconds(2)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::EndProgram, crashed + given_up}}},
        {"the third end names its own reason",
         {{seconds(0)}, {seconds(1)}, {seconds(2), WebProcessEnd::OverMemoryLimit}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::EndProgram, "the page's web process went over its memory limit" + given_up}}},
        {"ends at the same instant still count",
         {{seconds(0)}, {seconds(0)}, {seconds(0)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::EndProgram, crashed + given_up}}},
        {"the third end just within the minute is one too many",
         {{seconds(0)}, {seconds(30)}, {std::chrono::milliseconds(59'999)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::EndProgram, crashed + given_up}}},
        {"an end a full minute old no longer counts",
         {{seconds(0)}, {seconds(30)}, {seconds(60)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again}}},
        {"ends forty seconds apart never stop a window that stays open",
         {{seconds(0)}, {seconds(40)}, {seconds(80)}, {seconds(120)}, {seconds(160)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again}}},
        {"two quick ends after a quiet hour start the count afresh",
         {{seconds(0)}, {seconds(1)}, {seconds(3600)}, {seconds(3601)}, {seconds(3602)}},
         {{Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::LoadAgain, crashed + again},
          {Step::EndProgram, crashed + given_up}}},
    };
    // Far from the clock's zero, as a machine that has been up for a while.
    const auto start = WebProcessEnds::Clock::time_point(std::chrono::hours(24 * 40));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The object remembers earlier ends, so every case needs a new one, while all ends of one
        // case must go to the same one.
        WebProcessEnds ends;
        std::vector<WebProcessAnswer> answers;
        for (const End& end : c.ends) {
            // The time is handed in and not read from the clock, so a case that spans an hour runs
            // at once.
            answers.push_back(ends.decide(end.why, start + end.at));
        }
        // Comparing the whole list also checks that there is one answer for each end.
        EXPECT_EQ(answers, c.answers);
    }
}

// With an empty name the message drops the space before it as well.
TEST(LostDisplay, NamesTheDisplay) {
    EXPECT_EQ(lost_display_message(":99"), "lost the connection to the display :99");
    EXPECT_EQ(lost_display_message("wayland-0"), "lost the connection to the display wayland-0");
    EXPECT_EQ(lost_display_message(""), "lost the connection to the display");
}

// The fatal paths write their one line with the program's prefix and end with its status for
// fatal errors; the notes program's is 3. A page loaded again writes its line and goes on.
TEST(Faults, EndTheProgramWithOneLineAndTheFatalStatus) {
    // In this style the child process runs the test binary afresh up to the death test instead of
    // going on from a bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so the program set for reports there does not carry over
    // to this one. The pattern is anchored at both ends: anything more on stderr fails the test,
    // as does a display_lost that returns.
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            display_lost(":7");
        },
        ::testing::ExitedWithCode(3),
        "^notes: fatal error on thread 'main': lost the connection to the display :7\n$");
    // Three calls in a row fall well within a minute. The first two must return, which the line
    // "still running" proves, and the third must not, or "never written" would follow and break
    // the match at the end of the pattern.
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            WebProcessEnds ends;
            web_process_ended(ends, WebProcessEnd::Crashed);
            web_process_ended(ends, WebProcessEnd::Crashed);
            report("still running");
            web_process_ended(ends, WebProcessEnd::Crashed);
            report("never written");
        },
        ::testing::ExitedWithCode(3),
        "^notes: " + crashed + again + "\nnotes: " + crashed + again +
            "\nnotes: still running\nnotes: fatal error on thread 'main': " + crashed + given_up +
            "\n$");
}

// A library's fatal error becomes the program's: its words in one line, escaped, and the fatal
// status, from whichever thread raised it, named in the line: the UI thread, a worker of ours, or
// a thread that the library started and named itself.
TEST(Faults, ALibrarysFatalErrorEndsTheProgramWithOneLineAndTheFatalStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The backslashes are read twice, by C++ and then by the pattern. Four of them before the n
    // match one real backslash, so the newline must arrive as the two characters \n and the escape
    // character as the four characters \x1b.
    const auto line = [](const std::string& thread) {
        return "^notes: fatal error on thread '" + thread +
               "': a library the program runs on failed: readPIDFromPeer: short "
               "read\\\\n\\\\x1b\\[2J\n$";
    };
    // A raw newline would split the report into two lines, and the escape sequence would clear a
    // terminal that shows it.
    const auto fail = [] { library_failed("readPIDFromPeer: short read\n\x1b[2J"); };
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            fail();
        },
        ::testing::ExitedWithCode(3), line("main"));
    // The sleep only keeps the main thread from leaving the block before the worker has run. The
    // worker's error ends the whole process, so the thirty seconds are an upper limit and not a
    // wait.
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            ThreadPool pool(1);
            pool.spawn(fail);
            std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        ::testing::ExitedWithCode(3), line("worker"));
    EXPECT_EXIT(
        {
            use_for_reports(notes_program());
            std::thread library_thread([&fail] {
                // The name has to be set before the failure, since the report reads it from the
                // failing thread. Linux takes at most 15 characters for it and refuses a longer
                // one.
                pthread_setname_np(pthread_self(), "pool-spawner");
                fail();
            });
            library_thread.join();
        },
        ::testing::ExitedWithCode(3), line("pool-spawner"));
}

} // namespace
} // namespace runtime::backend
