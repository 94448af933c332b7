#include "native.hpp"

#include <cstdio>

namespace runtime::backend::modes {

namespace {

gboolean quit_application(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_REMOVE;
}

// The benchmark reads the moment of the first frame from standard output, in the monotonic clock
// it started the program by, then reads memory and idle use while the program lingers.
void on_bench_ready(WebKitUserContentManager* content, RuntimeScriptMessage*,
                    gpointer application) {
    // Only the first frame counts; a later message would come from a reload.
    g_signal_handlers_disconnect_by_func(content, reinterpret_cast<gpointer>(on_bench_ready),
                                         application);
    std::printf("first-frame %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    std::fflush(stdout);
    g_timeout_add(HOST_BENCH_LINGER_MS, quit_application, application);
}

} // namespace

void watch_first_frame(Native& native, std::size_t view_index) {
    GtkApplication* application = native.gtk_application.get();
    WebKitUserContentManager* content =
        webkit_web_view_get_user_content_manager(native.views.at(view_index));
    g_signal_connect(content, "script-message-received::benchReady", G_CALLBACK(on_bench_ready),
                     application);
    runtime_register_message_handler(content, "benchReady");
}

} // namespace runtime::backend::modes
