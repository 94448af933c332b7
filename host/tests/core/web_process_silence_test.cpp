// The program's own clock on a view's web process: a question after the user's input, the
// silence counted from it, the process ended at the limit.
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
        // The backend's timer fires.
        Timer,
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
    // When the timer is due, since the case began; none while no question is out.
    std::optional<Clock::duration> deadline;
};

struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<After> expected;
};

TEST(WebProcessSilence, CountsTheSilenceAfterTheUsersInput) {
    const std::vector<Case> cases = {
        {"at rest nothing is asked and no timer runs", {{Event::Timer, seconds(60)}}, {{}}},
        {"an input asks, and the answer stops the clock",
         {{Event::Input, seconds(0)}, {Event::Answer, milliseconds(2), 1}},
         {{.asks = true, .deadline = limit}, {}}},
        {"inputs while a question is out ask nothing more and keep its deadline",
         {{Event::Input, seconds(0)},
          {Event::Input, seconds(1)},
          {Event::Input, seconds(9)},
          {Event::Timer, seconds(10)}},
         {{.asks = true, .deadline = limit},
          {.deadline = limit},
          {.deadline = limit},
          {.ends = true, .deadline = limit}}},
        {"the limit is reached exactly, not a moment before",
         {{Event::Input, seconds(0)},
          {Event::Timer, milliseconds(9'999)},
          {Event::Timer, seconds(10)}},
         {{.asks = true, .deadline = limit},
          {.deadline = limit},
          {.ends = true, .deadline = limit}}},
        {"an answer just before the limit leaves the process alone",
         {{Event::Input, seconds(0)},
          {Event::Answer, milliseconds(9'999), 1},
          {Event::Timer, seconds(10)}},
         {{.asks = true, .deadline = limit}, {}, {}}},
        {"each input after an answer asks again, timed from itself",
         {{Event::Input, seconds(0)},
          {Event::Answer, seconds(1), 1},
          {Event::Input, seconds(5)},
          {Event::Timer, seconds(10)},
          {Event::Timer, seconds(15)}},
         {{.asks = true, .deadline = limit},
          {},
          {.asks = true, .deadline = seconds(15)},
          {.deadline = seconds(15)},
          {.ends = true, .deadline = seconds(15)}}},
        {"an old question's late answer does not stop the clock of the new one",
         {{Event::Input, seconds(0)},
          {Event::Ended, seconds(1)},
          {Event::Input, seconds(2)},
          {Event::Answer, seconds(3), 1},
          {Event::Timer, seconds(12)}},
         {{.asks = true, .deadline = limit},
          {},
          {.asks = true, .deadline = seconds(12)},
          {.deadline = seconds(12)},
          {.ends = true, .deadline = seconds(12)}}},
        {"a process that ended is no longer waited on",
         {{Event::Input, seconds(0)}, {Event::Ended, seconds(4)}, {Event::Timer, seconds(10)}},
         {{.asks = true, .deadline = limit}, {}, {}}},
    };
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
            case Event::Timer:
                break;
            case Event::Ended:
                silence.process_ended();
                break;
            }
            after.ends = silence.limit_reached(now);
            if (const auto due = silence.deadline()) {
                after.deadline = *due - start;
            }
            const After& expected = test.expected[i];
            EXPECT_EQ(after.asks, expected.asks);
            EXPECT_EQ(after.ends, expected.ends);
            EXPECT_EQ(after.deadline, expected.deadline);
        }
    }
}

} // namespace
} // namespace runtime::backend
