/*
 * Puts the end of a web process, a failed library and a lost display into words, and decides
 * whether the program goes on. For web processes, `WebProcessEnds` remembers the recent ends and
 * picks the step, and `web_process_ended` carries it out. The other two failures go straight to a
 * fatal error.
 */
#include "runtime/backend/faults.hpp"

#include "runtime/report.hpp"

namespace runtime::backend {

namespace {

std::string what_ended(WebProcessEnd why) {
    switch (why) {
    case WebProcessEnd::Crashed:
        return "the page's web process crashed or was killed";
    case WebProcessEnd::OverMemoryLimit:
        return "the page's web process went over its memory limit";
    case WebProcessEnd::EndedOnRequest:
        return "the page's web process was ended on request";
    case WebProcessEnd::Unresponsive:
        return "the page's web process did not answer for " +
               std::to_string(unanswered_web_process_limit.count()) + " seconds and was ended";
    }
    // Reached only by a value that is none of the enumerators listed above.
    return "the page's web process ended";
}

} // namespace

// Keeps a sliding window of ends: those `period` old or older leave it, then this one is counted.
// Were `fatal_count` 3, two ends inside the window would load the page again and a third would end
// the program. Only the front is checked for age, so `when` must not go backwards between calls.
WebProcessAnswer WebProcessEnds::decide(WebProcessEnd why, Clock::time_point when) {
    while (!recent_.empty() && when - recent_.front() >= period) {
        recent_.pop_front();
    }
    recent_.push_back(when);
    std::string message = what_ended(why);
    if (recent_.size() >= fatal_count) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period).count();
        message.append(", and has ended ")
            .append(std::to_string(recent_.size()))
            .append(" times within ")
            .append(std::to_string(seconds))
            .append(" seconds; not loading the page again");
        return {WebProcessAnswer::Step::EndProgram, std::move(message)};
    }
    message.append("; loading the page again");
    return {WebProcessAnswer::Step::LoadAgain, std::move(message)};
}

void web_process_ended(WebProcessEnds& ends, WebProcessEnd why) {
    const WebProcessAnswer answer = ends.decide(why, WebProcessEnds::Clock::now());
    if (answer.step == WebProcessAnswer::Step::EndProgram) {
        end_with_fatal_error(answer.message);
    }
    // Reporting is all that happens here for `LoadAgain`; the loading is left to the caller.
    report(answer.message);
}

std::string lost_display_message(std::string_view display) {
    std::string message = "lost the connection to the display";
    if (!display.empty()) {
        message.append(" ").append(display);
    }
    return message;
}

void library_failed(std::string_view message) {
    end_with_fatal_error(std::string("a library the program runs on failed: ") +
                         std::string(message));
}

// No call returns, a later one on another thread neither: Xlib ends the process with status 1
// when its I/O error handler returns.
void display_lost(std::string_view display) {
    end_with_fatal_error(lost_display_message(display));
}

} // namespace runtime::backend
