// The yardstick for the calculator's start-up: the least a GTK 3 program does to show a page in
// WebKitGTK. One 500 × 480 window, the default web context, an empty page from a custom scheme,
// and the same ready signal as the bench build of the calculator: after two animation frames the
// page posts "benchReady", and the program prints "first-frame <monotonic µs>" on standard output.
// It then stays BENCH_LINGER_MS milliseconds, so memory and idle CPU can be read, and exits with 0.
// With "--sandbox" it runs its web process in WebKit's sandbox, as the calculator does where the
// sandbox is available, so that both pay for the same process model.

#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#ifndef BENCH_LINGER_MS
#define BENCH_LINGER_MS 0
#endif

static const char empty_page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>baseline</title></head><body>"
    "<script>requestAnimationFrame(() => requestAnimationFrame(() =>"
    " webkit.messageHandlers.benchReady.postMessage('ready')));</script>"
    "</body></html>";

static gboolean quit_main_loop(gpointer unused) {
    (void)unused;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

static void on_page_request(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    GInputStream* stream =
        g_memory_input_stream_new_from_data(empty_page, sizeof empty_page - 1, NULL);
    webkit_uri_scheme_request_finish(request, stream, sizeof empty_page - 1, "text/html");
    g_object_unref(stream);
}

static void on_bench_ready(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                           gpointer unused) {
    (void)manager;
    (void)result;
    (void)unused;
    // Only the first frame counts; a second message would come from a reload.
    static gboolean seen = FALSE;
    if (seen) {
        return;
    }
    seen = TRUE;
    printf("first-frame %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    fflush(stdout);
    g_timeout_add(BENCH_LINGER_MS, quit_main_loop, NULL);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_get_default();
    if (argc > 1 && strcmp(argv[1], "--sandbox") == 0) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    }
    webkit_web_context_register_uri_scheme(context, "bench", on_page_request, NULL, NULL);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "benchReady");
    g_signal_connect(content, "script-message-received::benchReady", G_CALLBACK(on_bench_ready),
                     NULL);

    // The calculator draws without GPU compositing, because the accelerated path draws nothing
    // on displays without direct rendering (Xvfb); the comparison is only fair with the same.
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, NULL);
    GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content, "settings", settings, NULL);
    g_object_unref(settings);
    g_object_unref(content);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "baseline");
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 480);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://page");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
