#pragma once

#include "runtime/program.hpp"

#include <string_view>

namespace runtime {

// The one way the program writes to standard error, and its one way out. Every line begins with
// the program's log prefix, and a fatal error (a failed start, or a fault that ends the running
// program) ends with the program's fatal-error status. Set once, first thing at start; until then
// lines have no prefix and a fatal error ends with EXIT_FAILURE.
void use_for_reports(const ProgramSettings& program);

// Writes the prefix, `text` and a line feed to standard error in one write. Every control
// character in `text`, every character that would break the line or reorder it (U+2028, U+2029,
// the bidirectional controls), and every byte that is not well-formed UTF-8, is written escaped
// (a line feed as "\n"), so that a line stays one line whatever it quotes.
void report(std::string_view text);

// Reports "fatal error on thread '<thread>': <message>", the one form of a fatal error, where
// <thread> is the calling thread's name (this_thread_name, thread_name.hpp), for a thread that
// leaves ending the process to another.
void report_fatal_error(std::string_view message);

// Every end of the process goes through one latch, whichever thread it comes from and however
// many come at once: the first end to reach it is the one that happens. Its status is the
// process's, and its fatal error's line, if it has one, is the only one written. Every later end,
// on any thread, writes nothing, waits until the first end's line is out, and ends the process
// at once with the first end's status, never its own: a worker that fails while the UI thread
// quits leaves no status 0 after a fatal error's line, and two threads that fail at once leave
// one line. A later end does not wait for the first to finish the workers: it may be a worker
// that the first is waiting for.

// Ends the process with `status`, however it ends: the event loop's status and every fatal error
// leave here. First every worker pool finishes the tasks it was given (a launch the user
// asked for just before Quit still happens), and the threads that ran them end; then standard
// output and standard error are flushed, and the process ends with no clean-up of the
// program's own. Through the latch above.
[[noreturn]] void end_process(int status);

// Ends the process with the fatal-error status, through end_process.
[[noreturn]] void end_with_fatal_status();

// Reports the fatal error (report_fatal_error) and ends the process with the fatal-error status,
// through end_process: a start that fails (before any window shows) and a fault that the running
// program cannot outlive (faults.hpp) alike. The line is written only when this is the first end
// to reach the latch.
[[noreturn]] void end_with_fatal_error(std::string_view message);

} // namespace runtime
