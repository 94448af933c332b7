#pragma once

#include <string>
#include <string_view>

namespace runtime {

// How a fatal error's line names the thread it happened on (report.hpp). No caller names it:
// each line takes the name of the thread that writes it, so a line cannot name another.

// Names the calling thread `name`: in every line it writes from now on, whole, and for the
// system's tools (a debugger, `ps -L`) as far as the system keeps it. The thread that started
// the process keeps its system name, which is the program's own and what tools find it by.
void name_this_thread(std::string_view name);

// The calling thread's name: the one it was given (name_this_thread); else "main" for the thread
// that started the process, where the event loop runs; else the one the system holds for it,
// which the library that started the thread gave it (GLib's "gdbus", the engine's own).
[[nodiscard]] std::string this_thread_name();

} // namespace runtime
