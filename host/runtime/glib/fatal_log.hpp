#pragma once

namespace runtime::glib {

// Ends the program through backend::library_failed when GLib, the toolkit or the engine raises a
// fatal log message in it, instead of GLib's trap. Once, before the toolkit starts.
void end_on_fatal_library_messages();

} // namespace runtime::glib
