#include "fatal_log.hpp"

#include "runtime/backend/faults.hpp"

#include <atomic>
#include <cstring>
#include <glib.h>
#include <string>

namespace runtime::glib {

namespace {

// GLib ends the process with a trap after a fatal message (status 133, the message in GLib's
// form, no word of the program's). WebKit raises such errors in the program's process where it
// cannot go on, for example when a web process it is starting ends before it has said who it
// is (readPIDFromPeer); the engine's launcher raises that on the UI thread, but any library may
// raise one on any thread, so what follows must hold on any. The program leaves instead through
// library_failed, that is through end_process, which lets the workers finish their tasks first.
// That is safe here, whichever thread it is: end_process never waits for the thread it runs on
// (ThreadPool::finish skips a worker that ends the process itself), the workers wait for nothing
// but their own tasks (launches, which never wait for the engine or the UI thread), and a
// second thread that ends the process meanwhile leaves at once, with the first one's status.
// The raising thread itself never returns into the library that gave up.
//
// A message reaches the program in one of two ways, and GLib decides in each where it is fatal:
// - The old API (g_log, g_error, g_warning, g_critical, g_return_if_fail) decides before any
//   handler runs: an error, or a level in the always-fatal mask (G_DEBUG=fatal-warnings or
//   fatal-criticals, g_log_set_always_fatal) or in the domain's fatal mask (g_log_set_fatal_mask).
//   It hands the handler the level with G_LOG_FLAG_FATAL, the default handler hands the writer
//   the level without it, and GLib traps once the handler has returned. So the flag is seen in
//   the default handler, which the program replaces (on_old_api_message).
// - The structured API (g_log_structured, and the old API's default handler on its way out)
//   calls the writer with the level as it was given. GLib then traps after an error, and GLib's
//   own writer traps after a message with G_LOG_FLAG_FATAL or, unless it came from the old API,
//   a level in the always-fatal mask. The domain's fatal mask plays no part. The program's writer
//   (write_log) ends the process on just these, before GLib's.
// Out of reach of both: an old-API message of a domain with a handler of its own
// (g_log_set_handler), which GLib ends its own way once that handler has returned when the
// message is fatal, unless the handler passes an error on to the default handler; and the
// failed assertions of g_assert and its kin, which GLib writes with g_printerr, no log message,
// before it aborts the process (status 134).

std::string described(std::string_view domain, std::string_view message) {
    if (domain.empty()) {
        return std::string(message);
    }
    return std::string(domain).append(": ").append(message);
}

// GLib has no call that only reads the always-fatal mask: setting it returns the mask it held.
// It is set to the mask last seen, which it almost always still is, so that no other thread's
// message meets another mask meanwhile; when it had changed, the new one is put back at once.
GLogLevelFlags always_fatal_levels() {
    static std::atomic<int> last_seen{G_LOG_FATAL_MASK};
    const auto seen = static_cast<GLogLevelFlags>(last_seen.load());
    const GLogLevelFlags held = g_log_set_always_fatal(seen);
    if (held != seen) {
        g_log_set_always_fatal(held);
        last_seen.store(held);
    }
    return held;
}

GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize field_count,
                           gpointer) {
    std::string domain;
    std::string message;
    bool from_old_api = false;
    for (gsize i = 0; i < field_count; ++i) {
        const GLogField& field = fields[i];
        if (field.value == nullptr) {
            continue;
        }
        const auto* text = static_cast<const char*>(field.value);
        const std::string value = field.length < 0
                                      ? std::string(text)
                                      : std::string(text, static_cast<std::size_t>(field.length));
        if (std::strcmp(field.key, "MESSAGE") == 0) {
            message = value;
        } else if (std::strcmp(field.key, "GLIB_DOMAIN") == 0) {
            domain = value;
        } else if (std::strcmp(field.key, "GLIB_OLD_LOG_API") == 0) {
            from_old_api = true;
        }
    }
    const bool fatal = (level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) != 0 ||
                       (!from_old_api && (level & always_fatal_levels()) != 0);
    if (fatal) {
        backend::library_failed(described(domain, message));
    }
    return g_log_writer_default(level, fields, field_count, nullptr);
}

void on_old_api_message(const gchar* domain, GLogLevelFlags level, const gchar* message,
                        gpointer data) {
    if ((level & G_LOG_FLAG_FATAL) != 0) {
        backend::library_failed(
            described(domain != nullptr ? domain : "", message != nullptr ? message : ""));
    }
    g_log_default_handler(domain, level, message, data);
}

} // namespace

void end_on_fatal_library_messages() {
    // Read while only this thread logs, so that the first message of another meets the mask as
    // it is.
    (void)always_fatal_levels();
    g_log_set_default_handler(on_old_api_message, nullptr);
    g_log_set_writer_func(write_log, nullptr, nullptr);
}

} // namespace runtime::glib
