#pragma once

namespace runtime::glib {

// Ends the program through backend::library_failed, with one line of its own and the fatal-error
// status, when GLib, the toolkit or the engine raises a log message that GLib would end the
// process for: an error (g_error, or G_LOG_LEVEL_ERROR through g_log or g_log_structured); a
// message logged with G_LOG_FLAG_FATAL; a warning or critical made fatal by G_DEBUG
// (fatal-warnings, fatal-criticals) or g_log_set_always_fatal; and one made fatal by its
// domain's fatal mask (g_log_set_fatal_mask, which GLib applies to the old API only). It
// replaces GLib's default log handler and its log writer, and passes every other message on to
// GLib's own, which write it as before. Two fatal ends remain GLib's, as neither of the two can
// tell them: a failed g_assert (or g_assert_not_reached and the like), which GLib writes with
// g_printerr and ends with an abort (status 134); and an old-API message made fatal in a domain
// that has a handler of its own (g_log_set_handler), which ends with GLib's trap (status 133)
// once that handler has returned, unless it is an error the handler passes on to GLib's default
// handler. Once, before the toolkit starts.
void end_on_fatal_library_messages();

} // namespace runtime::glib
