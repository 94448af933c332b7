// Every end of the process goes through one latch: the first end's line and status are the
// process's, whichever threads end it and in whatever order.
#include "notes_app.hpp"
#include "runtime/backend/faults.hpp"
#include "runtime/backend/thread_pool.hpp"
#include "runtime/report.hpp"
#include "runtime/thread_name.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace runtime {
namespace {

using namespace std::chrono_literals;

// In the child: holds standard error in a pipe until the first line has come through, passes it
// on and gives the descriptor back, so that whatever follows goes straight out. A thread can so
// wait until the first end's line is out, which is when a later end is a later one for sure.
class FirstLine {
  public:
    FirstLine() {
        int ends[2];
        if (pipe(ends) != 0) {
            std::abort();
        }
        original_ = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        std::thread([this, from = ends[0]] { pass_on(from); }).detach();
    }

    void wait() { out_.wait(false); }

  private:
    void pass_on(int from) {
        std::string held;
        char chunk[256];
        while (held.find('\n') == std::string::npos) {
            const ssize_t got = ::read(from, chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            held.append(chunk, static_cast<std::size_t>(got));
        }
        (void)!write(original_, held.data(), held.size());
        dup2(original_, STDERR_FILENO);
        out_.store(true);
        out_.notify_all();
    }

    int original_ = -1;
    std::atomic<bool> out_{false};
};

using End = std::function<void()>;

// One end is under way, its line written, and it has not finished: another comes on another
// thread. Each case holds the first end in finish_every_pool, where it waits for the workers, so
// that only the later end can end the process; what it leaves shows whether it ended as the
// first did or its own way.
struct Race {
    const char* name;
    // Where the first end happens: on a worker, while the UI thread ends later; or on the UI
    // thread, while a worker's task ends later (the UI thread's end waits for that very task).
    bool first_on_worker;
    End first;
    End later;
    // The first end's line; the status is the fatal one, the notes program's 3.
    std::string output;
};

void run_race(const Race& race) {
    use_for_reports(notes_program());
    FirstLine first_line;
    if (race.first_on_worker) {
        ThreadPool failing(1);
        // A task the first end waits for, long enough that the later end comes first.
        ThreadPool busy(1);
        busy.spawn([] { std::this_thread::sleep_for(20s); });
        failing.spawn(race.first);
        first_line.wait();
        race.later();
    } else {
        ThreadPool later(1);
        later.spawn([&] {
            first_line.wait();
            race.later();
        });
        race.first();
    }
}

TEST(ProcessEnd, ALaterEndOnAnotherThreadLeavesWithTheFirstEndsLineAndStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const End quit = [] { end_process(0); };
    const End fails = [] { backend::library_failed("gave up"); };
    const End fails_too = [] { backend::library_failed("gave up too"); };
    const End display_lost = [] { backend::display_lost(":7"); };
    const std::string worker_failed =
        "^notes: fatal error on thread 'worker': a library the program runs on failed: gave up\n$";
    const std::string display_lost_on_main =
        "^notes: fatal error on thread 'main': lost the connection to the display :7\n$";
    const Race races[] = {
        {"the UI thread quits while a worker's failure ends the program", true, fails, quit,
         worker_failed},
        {"a worker's task ends the process while the UI thread's fatal end waits for it", false,
         display_lost, quit, display_lost_on_main},
        {"a second library failure, on the UI thread", true, fails, fails_too, worker_failed},
        {"the display lost on the UI thread after a worker's failure", true, fails, display_lost,
         worker_failed},
        {"a library failure on a worker after the display was lost", false, display_lost, fails,
         display_lost_on_main},
    };
    for (const Race& race : races) {
        EXPECT_EXIT(run_race(race), ::testing::ExitedWithCode(3), race.output) << race.name;
    }
}

// Several threads fail at the same moment: a toolkit meets a broken display on each thread that
// uses it, a library may fail on more than one. One line, from whichever thread came first, and
// the fatal status; none of them waits for another for ever.
TEST(ProcessEnd, FailuresOnSeveralThreadsAtOnceLeaveOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        // What the UI thread, the two workers and another thread do, in that order.
        std::vector<End> ends;
        std::string line;
    };
    const End display_lost = [] { backend::display_lost(":7"); };
    const End fails = [] { backend::library_failed("gave up"); };
    const std::string any_thread = "^notes: fatal error on thread '(main|worker|other)': ";
    const std::string lost = "lost the connection to the display :7";
    const std::string failed = "a library the program runs on failed: gave up";
    const Case cases[] = {
        {"the display lost on every thread",
         {display_lost, display_lost, display_lost, display_lost},
         any_thread + lost + "\n$"},
        {"a library failing on every thread",
         {fails, fails, fails, fails},
         any_thread + failed + "\n$"},
        {"both at once",
         {fails, display_lost, fails, display_lost},
         any_thread + "(" + lost + "|" + failed + ")\n$"},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 10; ++round) {
            EXPECT_EXIT(
                {
                    use_for_reports(notes_program());
                    ThreadPool pool(2);
                    std::latch go(4);
                    for (int worker = 1; worker <= 2; ++worker) {
                        pool.spawn([&go, end = c.ends[worker]] {
                            go.arrive_and_wait();
                            end();
                        });
                    }
                    std::thread other([&go, end = c.ends[3]] {
                        name_this_thread("other");
                        go.arrive_and_wait();
                        end();
                    });
                    go.arrive_and_wait();
                    c.ends[0]();
                },
                ::testing::ExitedWithCode(3), c.line)
                << c.name << ", round " << round;
        }
    }
}

} // namespace
} // namespace runtime
