#pragma once

// Whether a view's web process still answers, by the program's own clock. A page that loops, or
// an engine that deadlocks or is stopped from outside, leaves the window frozen for good, and
// nobody says why. The engine's own notice of it cannot be relied on: it times a press of a key
// or a button, but holds every later pointer event back behind a motion it has had no answer
// for, so a user who only moves and clicks never starts its clock. So whenever the toolkit has
// given the view some input of the user's, the backend asks the page a trivial question, and
// this clock counts the silence from the question on. Nothing is timed while nothing is asked:
// a window at rest costs nothing.

#include <chrono>
#include <cstdint>
#include <optional>

namespace runtime::backend {

class WebProcessSilence {
  public:
    using Clock = std::chrono::steady_clock;
    // A question to the page; numbered so that a late answer from a process that has since been
    // replaced is never taken for the new one's.
    using Question = std::uint64_t;

    // `limit`: how long the process may leave a question unanswered before it is ended.
    explicit WebProcessSilence(Clock::duration limit) : limit_(limit) {}

    // The toolkit has given the view the user's input at `now`. Answers the question to ask the
    // page now, or nothing while one is out: its answer or the limit comes first.
    [[nodiscard]] std::optional<Question> input_delivered(Clock::time_point now);
    // The page answered `question`; an answer to any other is left alone.
    void answered(Question question);
    // When the limit is reached for the question out, if one is: the time the backend's one
    // timer is set for. No question out, no timer.
    [[nodiscard]] std::optional<Clock::time_point> deadline() const;
    // Whether at `now` the question out has gone unanswered for the limit: the process is then
    // to be ended, and its end counted with the others (WebProcessEnd::Unresponsive).
    [[nodiscard]] bool limit_reached(Clock::time_point now) const;
    // The process has ended, for whatever reason: its question will never be answered, and the
    // next process starts with none out.
    void process_ended();

    [[nodiscard]] Clock::duration limit() const { return limit_; }

  private:
    Clock::duration limit_;
    Question last_asked_ = 0;
    // The question out, and when it was asked.
    std::optional<Question> out_;
    Clock::time_point asked_at_{};
};

} // namespace runtime::backend
