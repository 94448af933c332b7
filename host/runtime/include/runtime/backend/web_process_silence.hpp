#pragma once

// Whether a view's web process still answers. A page that loops, or an engine that deadlocks or
// is stopped from outside, leaves the window frozen for good, and nobody says why. The engine's
// own notice of it cannot be relied on: it times a press of a key or a button, but holds every
// later pointer event back behind a motion it has had no answer for, so a user who only moves
// and clicks never starts its clock. So whenever the toolkit has given the view some input of
// the user's, the backend asks the page a trivial question, and this clock counts the silence
// from the question on. Nothing is timed while nothing is asked: a window at rest costs nothing.
//
// The silence is the time the page has had to answer, not the time that passed: only time the
// program itself was seen to run counts. While a question is out the backend's one timer beats
// (every `beat`), and each beat adds the time since the last one, but never more than two beats:
// a program held still (swapped out, stopped in a debugger or by Ctrl+Z, a slow call on its own
// thread) cannot read the answer that came meanwhile, however long it waits, so its stall counts
// for little; and the limit is never found reached on the first beat after such a stall, only
// on one that comes on time after it, by which an answer already there has been read.
//
// A page that shows a script dialog (alert, confirm, prompt, the question before leaving a page)
// waits in that call until the user closes it, and cannot answer before: while one is open,
// nothing is counted and no timer runs. The clock goes on from where it stopped once the dialog
// closes, so a page that loops after it is still ended.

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

    // `limit`: how long the process may leave a question unanswered before it is ended; `beat`:
    // how often the timer beats while a question is out.
    explicit WebProcessSilence(Clock::duration limit,
                               Clock::duration beat = std::chrono::seconds(1))
        : limit_(limit), beat_(beat) {}

    // The toolkit has given the view the user's input at `now`. Answers the question to ask the
    // page now, or nothing while one is out: its answer or the limit comes first.
    [[nodiscard]] std::optional<Question> input_delivered(Clock::time_point now);
    // The page answered `question`; an answer to any other is left alone. A page that answers
    // runs: no dialog of its is open any more, whether or not its closing was seen.
    void answered(Question question);
    // When the backend's one timer is next due: while a question is out, no dialog is open and
    // the limit is not reached. No timer otherwise.
    [[nodiscard]] std::optional<Clock::time_point> next_beat() const;
    // The timer has fired at `now`.
    void beat(Clock::time_point now);
    // Whether the question out has gone unanswered for the limit: the process is then to be
    // ended, and its end counted with the others (WebProcessEnd::Unresponsive). The backend
    // reads what the engine has received before it acts on this, and asks again.
    [[nodiscard]] bool limit_reached() const;
    // The page has opened a script dialog at `now`, or the dialog has closed.
    void dialog_opened(Clock::time_point now);
    void dialog_closed(Clock::time_point now);
    // The process has ended, for whatever reason: its question will never be answered, its
    // dialog is gone, and the next process starts with none out.
    void process_ended();

    [[nodiscard]] Clock::duration limit() const { return limit_; }

  private:
    // Adds the time since the last beat, at most two beats.
    void count_until(Clock::time_point now);

    Clock::duration limit_;
    Clock::duration beat_;
    Question last_asked_ = 0;
    // The question out, the silence counted for it, and when it was last counted.
    std::optional<Question> out_;
    Clock::duration counted_{};
    Clock::time_point counted_at_{};
    // The last beat came so late that the program itself was held up.
    bool late_ = false;
    bool dialog_open_ = false;
};

} // namespace runtime::backend
