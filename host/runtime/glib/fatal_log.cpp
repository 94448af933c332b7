#include "fatal_log.hpp"

#include "runtime/backend/faults.hpp"

#include <cstring>
#include <glib.h>
#include <string>

namespace runtime::glib {

namespace {

// GLib calls the writer on the thread that raised the message, and after a fatal one (an error,
// or one made fatal) it ends the process with a trap: status 133, the message in GLib's form, no
// word of the program's. WebKit raises such errors in the program's process where it cannot go
// on, for example when a web process it is starting ends before it has said who it is
// (readPIDFromPeer); the engine's launcher raises that on the UI thread, but any library may
// raise one on any thread, so what follows must hold on any. The program leaves instead through
// library_failed, that is through end_process, which lets the workers finish their tasks first.
// That is safe here, whichever thread it is: end_process never waits for the thread it runs on
// (ThreadPool::finish skips a worker that ends the process itself), the workers wait for nothing
// but their own tasks (launches, which never wait for the engine or the UI thread), and a second
// thread that ends the process meanwhile leaves at once. The raising thread itself never
// returns into the library that gave up. Every other message goes to GLib's own writer, as
// before.
GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize field_count,
                           gpointer) {
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) != 0) {
        std::string domain;
        std::string message;
        for (gsize i = 0; i < field_count; ++i) {
            const GLogField& field = fields[i];
            if (field.value == nullptr) {
                continue;
            }
            const auto* text = static_cast<const char*>(field.value);
            const std::string value =
                field.length < 0 ? std::string(text)
                                 : std::string(text, static_cast<std::size_t>(field.length));
            if (std::strcmp(field.key, "MESSAGE") == 0) {
                message = value;
            } else if (std::strcmp(field.key, "GLIB_DOMAIN") == 0) {
                domain = value;
            }
        }
        backend::library_failed(domain.empty() ? message : domain + ": " + message);
    }
    return g_log_writer_default(level, fields, field_count, nullptr);
}

} // namespace

void end_on_fatal_library_messages() {
    g_log_set_writer_func(write_log, nullptr, nullptr);
}

} // namespace runtime::glib
