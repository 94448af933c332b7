#pragma once

// What the program does when a part it depends on fails while it runs: a view's web process
// ends, or the connection to the display breaks. The core counts, words and decides; a backend
// only reports the event and carries out the answer (see backend.hpp).

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace runtime::backend {

// Why a view's web process ended, as the web engine tells it.
enum class WebProcessEnd {
    // It crashed, or was killed from outside (the kernel's out-of-memory killer, a signal).
    Crashed,
    // The engine ended it for using more memory than it allows a web process.
    OverMemoryLimit,
    // The engine was asked to end it (by the program, or by a driver in the automation build).
    EndedOnRequest,
    // It stopped answering, and the view ended it once it had not answered for
    // `unanswered_web_process_limit`.
    Unresponsive,
};

// How long a view's web process may leave a question unanswered (WebProcessSilence) before the
// view ends it and the page is loaded again. A page that loops or an engine that deadlocks would
// otherwise leave the window frozen for good, and nothing would tell the user why. Ten seconds
// more than covers a page that is busy for a moment on a loaded machine, and is as long as a
// user waits at a frozen window before closing it.
inline constexpr std::chrono::seconds unanswered_web_process_limit{10};

// What to do about one end of a view's web process.
struct WebProcessAnswer {
    enum class Step {
        // Load the view's page again in the same view, which starts a new web process.
        LoadAgain,
        // Load nothing more: end the program with a fatal error.
        EndProgram,
    };
    Step step = Step::LoadAgain;
    // The one line about it: what ended, why, and what happens now. For EndProgram, the fatal
    // error's message.
    std::string message;

    bool operator==(const WebProcessAnswer&) const = default;
};

// The ends of one view's web process, and what to do about each. A single end (the
// out-of-memory killer, a crash in a library) is an accident: the page is loaded again. A page
// whose process ends again and again would otherwise become a loop that starts a web process
// every second or so for as long as the window is open: the third end within a minute ends the
// program. Two ends within a minute are still taken for bad luck (a kill that comes back once,
// say); a window open for days may lose its web process now and then without ever ending.
class WebProcessEnds {
  public:
    using Clock = std::chrono::steady_clock;

    // The end that makes this many within `period` ends the program.
    static constexpr std::size_t fatal_count = 3;
    static constexpr Clock::duration period = std::chrono::minutes(1);

    // Counts an end at `when` (never earlier than the one before) and answers it.
    [[nodiscard]] WebProcessAnswer decide(WebProcessEnd why, Clock::time_point when);

  private:
    // The ends within `period` before the last one, oldest first.
    std::deque<Clock::time_point> recent_;
};

// The whole of the core's part when a view's web process has ended: decides with `ends` at the
// current time and writes the answer's line to standard error; on EndProgram ends the process
// as a fatal error (end_with_fatal_error, report.hpp: the program's fatal-error status, once the
// workers have finished), so it returns only when the backend is to load the view's page again.
void web_process_ended(WebProcessEnds& ends, WebProcessEnd why);

// Ends the process as a fatal error (end_with_fatal_error, report.hpp) when a library the backend
// runs on (its toolkit, its web engine) raises a fatal error `message` of its own, which would
// otherwise end the process its own way (a trap or an abort, no line of ours, no status of ours):
// one line that names it and the thread it was raised on, then the program's fatal-error status.
// Called from whichever thread the library raised it on, and from several at once: as every end,
// only the first writes its line, and every call ends with its status.
[[noreturn]] void library_failed(std::string_view message);

// The fatal error's message when the connection to the display `display` (the toolkit's name
// for it, such as ":0" or "wayland-0") has broken.
[[nodiscard]] std::string lost_display_message(std::string_view display);

// Ends the process as a fatal error (end_with_fatal_error, report.hpp): one line saying that the
// connection to `display` was lost, then the program's fatal-error status once the workers have
// finished what they were given, as every end does (end_process). The toolkit and the engine are
// not shut down: they would talk to the lost display; the engine's processes end as they lose
// their connection to the program. May be called from any thread, and from several at once: a
// toolkit meets the broken connection on whichever thread uses it first (Xlib calls its I/O
// error handler there), and others may meet it too before the process has ended. As every end,
// only the first writes its line; the others wait for it to be written and end the process too.
[[noreturn]] void display_lost(std::string_view display);

} // namespace runtime::backend
