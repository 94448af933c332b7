// The program's own clock on a view's web process: a question after the user's input, the
// silence counted from it by the time the program was seen to run, the process ended at the
// limit.
#include "runtime/backend/web_process_silence.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace runtime::backend {
namespace {

using Clock = WebProcessSilence::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr Clock::duration limit = seconds(10);

// One thing that happens to the view, at a time since the case began.
struct Event {
    enum Kind {
        // The toolkit gives the view input of the user's.
        Input,
        // The page answers the `question`th question of the case (counted from 1).
        Answer,
        // The program runs until `at`: the timer fires whenever it is due, until the limit is
        // reached.
        Run,
        // The timer fires once, at `at`: late, when the program was held still since its last
        // beat.
        Beat,
        // The page opens a script dialog, or its dialog closes.
        DialogOpened,
        DialogClosed,
        // The process ends (ended by the program, crashed, killed).
        Ended,
    };
    Kind kind;
    Clock::duration at;
    std::size_t question = 0;
};

// What the clock says after an event.
struct After {
    // For Input: whether a question goes to the page.
    bool asks = false;
    // Whether the limit has been reached: the process is to be ended.
    bool ends = false;
    // When the timer is next due, since the case began; none when no timer runs.
    std::optional<Clock::duration> timer;
};

struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<After> expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(test.events.size(), test.expected.size());
        WebProcessSilence silence(limit);
        const Clock::time_point start{seconds(1000)};
        std::vector<WebProcessSilence::Question> asked;
        for (std::size_t i = 0; i < test.events.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i));
            const Event& event = test.events[i];
            const Clock::time_point now = start + event.at;
            After after;
            switch (event.kind) {
            case Event::Input:
                if (const auto question = silence.input_delivered(now)) {
                    asked.push_back(*question);
                    after.asks = true;
                }
                break;
            case Event::Answer:
                silence.answered(asked.at(event.question - 1));
                break;
            case Event::Run:
                while (!silence.limit_reached()) {
                    const auto due = silence.next_beat();
                    if (!due || *due > now) {
                        break;
                    }
                    silence.beat(*due);
                }
                break;
            case Event::Beat:
                silence.beat(now);
                break;
            case Event::DialogOpened:
                silence.dialog_opened(now);
                break;
            case Event::DialogClosed:
                silence.dialog_closed(now);
                break;
            case Event::Ended:
                silence.process_ended();
                break;
            }
            after.ends = silence.limit_reached();
            if (const auto due = silence.next_beat()) {
                after.timer = *due - start;
            }
            const After& expected = test.expected[i];
            EXPECT_EQ(after.asks, expected.asks);
            EXPECT_EQ(after.ends, expected.ends);
            EXPECT_EQ(after.timer, expected.timer);
        }
    }
}

TEST(WebProcessSilence, CountsTheSilenceAfterTheUsersInput) {
    check({
        {"at rest nothing is asked and no timer runs", {{Event::Run, seconds(60)}}, {{}}},
        {"an input asks, and the answer stops the clock",
         {{Event::Input, seconds(0)}, {Event::Answer, milliseconds(2), 1}},
         {{.asks = true, .timer = seconds(1)}, {}}},
        {"inputs while a question is out ask nothing more and leave its clock as it is",
         {{Event::Input, seconds(0)},
          {Event::Input, milliseconds(500)},
          {Event::Run, milliseconds(9'500)},
          {Event::Input, milliseconds(9'500)},
          {Event::Run, seconds(10)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(1)},
          {.timer = seconds(10)},
          {.timer = seconds(10)},
          {.ends = true, .timer = {}}}},
        {"the limit is reached exactly, not a moment before",
         {{Event::Input, seconds(0)}, {Event::Run, milliseconds(9'999)}, {Event::Run, seconds(10)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(10)},
          {.ends = true, .timer = {}}}},
        {"the last beat falls on the limit, however the question fell between beats",
         {{Event::Input, milliseconds(300)},
          {Event::Run, milliseconds(10'299)},
          {Event::Run, milliseconds(10'300)}},
         {{.asks = true, .timer = milliseconds(1'300)},
          {.timer = milliseconds(10'300)},
          {.ends = true, .timer = {}}}},
        {"an answer just before the limit leaves the process alone",
         {{Event::Input, seconds(0)},
          {Event::Run, milliseconds(9'999)},
          {Event::Answer, milliseconds(9'999), 1},
          {Event::Run, seconds(30)}},
         {{.asks = true, .timer = seconds(1)}, {.timer = seconds(10)}, {}, {}}},
        {"each input after an answer asks again, counted from itself",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(1)},
          {Event::Answer, seconds(1), 1},
          {Event::Input, milliseconds(5'500)},
          {Event::Run, milliseconds(15'499)},
          {Event::Run, milliseconds(15'500)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(2)},
          {},
          {.asks = true, .timer = milliseconds(6'500)},
          {.timer = milliseconds(15'500)},
          {.ends = true, .timer = {}}}},
        {"an old question's late answer does not stop the clock of the new one",
         {{Event::Input, seconds(0)},
          {Event::Ended, seconds(1)},
          {Event::Input, seconds(2)},
          {Event::Run, seconds(3)},
          {Event::Answer, seconds(3), 1},
          {Event::Run, seconds(12)}},
         {{.asks = true, .timer = seconds(1)},
          {},
          {.asks = true, .timer = seconds(3)},
          {.timer = seconds(4)},
          {.timer = seconds(4)},
          {.ends = true, .timer = {}}}},
        {"a process that ended is no longer waited on",
         {{Event::Input, seconds(0)}, {Event::Ended, seconds(4)}, {Event::Run, seconds(30)}},
         {{.asks = true, .timer = seconds(1)}, {}, {}}},
    });
}

// The program held still while a question is out: the answer that came meanwhile waits unread
// until it goes on, so its stall counts two beats at most, and only a beat on time after it can
// find the limit reached.
TEST(WebProcessSilence, CountsLittleOfAStallOfTheProgramItself) {
    check({
        {"a stall before the limit, longer than the limit, counts two beats",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(3)},
          {Event::Beat, seconds(15)},
          {Event::Run, milliseconds(19'999)},
          {Event::Run, seconds(20)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(4)},
          {.timer = seconds(16)},
          {.timer = seconds(20)},
          {.ends = true, .timer = {}}}},
        {"the answer read after a stall leaves the process alone",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(1)},
          {Event::Beat, seconds(13)},
          {Event::Answer, milliseconds(13'001), 1},
          {Event::Run, seconds(60)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(2)},
          {.timer = seconds(14)},
          {},
          {}}},
        {"a stall that ends at the limit: a beat on time comes first",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(7)},
          {Event::Beat, seconds(10)},
          {Event::Run, milliseconds(10'999)},
          {Event::Run, seconds(11)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(8)},
          {.timer = seconds(11)},
          {.timer = seconds(11)},
          {.ends = true, .timer = {}}}},
        {"a stall across the limit: the answer waiting is read before any verdict",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(9)},
          {Event::Beat, seconds(21)},
          {Event::Answer, milliseconds(21'001), 1},
          {Event::Run, seconds(60)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(10)},
          {.timer = seconds(22)},
          {},
          {}}},
        {"a stall across the limit with no answer waiting: ended a beat after it",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(9)},
          {Event::Beat, seconds(21)},
          {Event::Run, milliseconds(21'999)},
          {Event::Run, seconds(22)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(10)},
          {.timer = seconds(22)},
          {.timer = seconds(22)},
          {.ends = true, .timer = {}}}},
        {"a stall between the limit and the verdict: a beat on time comes first",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(10)},
          {Event::Beat, seconds(30)},
          {Event::Run, seconds(31)}},
         {{.asks = true, .timer = seconds(1)},
          {.ends = true, .timer = {}},
          {.timer = seconds(31)},
          {.ends = true, .timer = {}}}},
        {"a beat two beats late is on time: a busy loop, not a stall",
         {{Event::Input, seconds(0)}, {Event::Run, seconds(8)}, {Event::Beat, seconds(10)}},
         {{.asks = true, .timer = seconds(1)}, {.timer = seconds(9)}, {.ends = true, .timer = {}}}},
        {"a beat a moment more than two beats late is a stall",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(8)},
          {Event::Beat, milliseconds(10'001)},
          {Event::Run, milliseconds(11'001)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(9)},
          {.timer = milliseconds(11'001)},
          {.ends = true, .timer = {}}}},
    });
}

// A page that shows a script dialog waits in it and cannot answer: nothing is counted while it
// is open, and the clock goes on once it closes.
TEST(WebProcessSilence, CountsNothingWhileAScriptDialogIsOpen) {
    check({
        {"a dialog stops the clock, and a page that loops after it is still ended",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(4)},
          {Event::DialogOpened, milliseconds(4'500)},
          {Event::Run, seconds(60)},
          {Event::Input, seconds(30)},
          {Event::DialogClosed, seconds(60)},
          {Event::Run, milliseconds(65'499)},
          {Event::Run, milliseconds(65'500)}},
         {{.asks = true, .timer = seconds(1)},
          {.timer = seconds(5)},
          {},
          {},
          {},
          {.timer = seconds(61)},
          {.timer = milliseconds(65'500)},
          {.ends = true, .timer = {}}}},
        {"an input while a dialog is open asks, but nothing is counted until it closes",
         {{Event::DialogOpened, seconds(0)},
          {Event::Input, seconds(1)},
          {Event::Run, seconds(30)},
          {Event::DialogClosed, seconds(30)},
          {Event::Answer, milliseconds(30'010), 1}},
         {{}, {.asks = true, .timer = {}}, {}, {.timer = seconds(31)}, {}}},
        {"a dialog opened by a page that has not answered stops its clock before the limit",
         {{Event::Input, seconds(0)},
          {Event::Run, milliseconds(9'999)},
          {Event::DialogOpened, milliseconds(9'999)},
          {Event::Run, seconds(60)}},
         {{.asks = true, .timer = seconds(1)}, {.timer = seconds(10)}, {}, {}}},
        {"an answer shows the dialog closed, even one whose closing was not seen",
         {{Event::DialogOpened, seconds(0)},
          {Event::Input, seconds(1)},
          {Event::Answer, seconds(2), 1},
          {Event::Input, seconds(3)},
          {Event::Run, seconds(13)}},
         {{},
          {.asks = true, .timer = {}},
          {},
          {.asks = true, .timer = seconds(4)},
          {.ends = true, .timer = {}}}},
        {"a dialog closing when none is open leaves the clock as it is",
         {{Event::Input, seconds(0)},
          {Event::Run, seconds(2)},
          {Event::DialogClosed, milliseconds(2'500)}},
         {{.asks = true, .timer = seconds(1)}, {.timer = seconds(3)}, {.timer = seconds(3)}}},
        {"a process that ended with its dialog open leaves none open for the next",
         {{Event::DialogOpened, seconds(0)},
          {Event::Input, seconds(1)},
          {Event::Ended, seconds(2)},
          {Event::Input, seconds(3)},
          {Event::Run, seconds(13)}},
         {{},
          {.asks = true, .timer = {}},
          {},
          {.asks = true, .timer = seconds(4)},
          {.ends = true, .timer = {}}}},
    });
}

} // namespace
} // namespace runtime::backend
