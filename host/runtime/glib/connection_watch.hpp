#pragma once

#include <string>

namespace runtime::glib {

// Ends the program through backend::display_lost, naming `display_name`, as soon as the socket
// `fd` of a display connection hangs up. A source on the default main context that runs before
// every other one, so that it sees the hang-up before the toolkit's own event source flushes to
// the dead connection or reads from it, and ends the process in its own way. For a display
// whose failed requests only return an error (Wayland); once, after the display is open.
void end_when_connection_closes(int fd, const std::string& display_name);

} // namespace runtime::glib
