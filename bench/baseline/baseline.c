// The yardsticks for the calculator's start-up: the least a GTK program does to show a page in
// WebKitGTK (built for GTK 3 and WebKitGTK 4.1 as bench_baseline, for GTK 4 and WebKitGTK 6.0 as
// bench_baseline_gtk4, each against the calculator on the same toolkit), with the engine settings
// the calculator uses: its own data folders, its view policy (runtime/backend/view_policy.h: view
// settings, permission answer and cache model, through the calculator's own calls in
// view_settings.h), the same first background colour, its web process in WebKit's sandbox with
// "--sandbox", and its script engine's options (runtime/backend/engine_options.h). The calculator
// reads the same two headers. One 500 × 480 window shows one of three pages from a custom scheme:
//
//   bench_baseline [--sandbox] [ENGINE]                       an empty page
//   bench_baseline [--sandbox] [ENGINE] --plain               the calculator's texts and four
//                                                             inputs as plain HTML, without
//                                                             stylesheet or script
//   bench_baseline [--sandbox] [ENGINE] --page-folder <dir>   the calculator's built page,
//                                                             served from dir
//
// ENGINE changes the engine settings: "--jit" keeps the calculator's settings but leaves the
// script engine its just-in-time compilers; "--engine-defaults" gives the view WebKitGTK's own
// defaults, as a program that sets nothing gets them (only the data folders, the page scheme,
// the background colour and the sandbox stay as above); "--inverted-policy" sets every field of
// the view policy to its opposite and a cache model that is neither the policy's nor WebKit's
// default, so that bench/engine_settings.test.ts sees each of the calculator's calls take effect,
// also those whose value for the calculator is WebKit's default.
//
// Every page sends the same ready signal as the bench build of the calculator: after two
// animation frames it posts "benchReady", and the program prints "first-frame <monotonic µs>" on
// standard output. It then stays BENCH_LINGER_MS milliseconds, so memory and idle CPU can be
// read, and exits with 0.
//
// With "--report" it prints instead, once the page has drawn, one line "settings <JSON>": what
// the view's settings and its web context hold, in the view policy's terms, which
// bench/engine_settings.test.ts holds to the policy. It then stays until its standard input
// ends, so that the web process can be looked at.

#include "runtime/backend/engine_options.h"
#include "view_settings.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#if GTK_MAJOR_VERSION >= 4
#include <webkit/webkit.h>
#else
#include <webkit2/webkit2.h>
#endif

#ifndef BENCH_LINGER_MS
#define BENCH_LINGER_MS 0
#endif

#define SCHEME "bench"
#define ORIGIN SCHEME "://page"

#define READY_SCRIPT                                                                               \
    "<script>requestAnimationFrame(() => requestAnimationFrame(() =>"                              \
    " webkit.messageHandlers.benchReady.postMessage('ready')));</script>"

static const char empty_page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>baseline</title></head><body>" //
    READY_SCRIPT "</body></html>";

// What the calculator shows, in the web view's own default look.
static const char plain_page[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>baseline</title>"
    "</head><body><main><h1>tavroOVAMI</h1><p>Rule of Three Calculator</p>"
    "<button type=\"button\" title=\"Clear all\">Clear</button>"
    "<label>IF (A) <input type=\"text\" placeholder=\"0\"></label> = "
    "<label>IS (B) <input type=\"text\" placeholder=\"0\"></label><hr>"
    "<label>THEN (C) <input type=\"text\" placeholder=\"0\"></label> = "
    "<label>IS (D) <input type=\"text\" placeholder=\"0\"></label></main>"
    "<footer><button type=\"button\" title=\"Switch to Light Mode\">Theme</button>"
    "<p>Version 1.5.3 by <a href=\"#\">example.com</a></p><select>"
    "<option>EN</option><option>DE</option><option>FR</option>"
    "<option>IT</option><option>RM</option><option>RO</option></select></footer>" //
    READY_SCRIPT "</body></html>";

typedef enum {
    ENGINE_CALCULATOR,
    ENGINE_CALCULATOR_WITH_JIT,
    ENGINE_DEFAULTS,
    ENGINE_INVERTED_POLICY
} Engine;

// The view policy with every field turned around.
static ViewPolicy inverted_policy(const ViewPolicy* policy) {
    return (ViewPolicy){
        .developer_tools = !policy->developer_tools,
        .tab_stops_on_links = !policy->tab_stops_on_links,
        .back_forward_gestures = !policy->back_forward_gestures,
        .page_cache = !policy->page_cache,
        .console_output = !policy->console_output,
        .script_opened_windows = !policy->script_opened_windows,
        .gpu_drawing = !policy->gpu_drawing,
        .permissions = policy->permissions == VIEW_PERMISSION_GRANT ? VIEW_PERMISSION_DENY
                                                                    : VIEW_PERMISSION_GRANT,
    };
}

// A cache model other than the policy's and other than WebKit's default (web browser).
static ViewCacheModel other_cache_model(ViewCacheModel model) {
    return model == VIEW_CACHE_DOCUMENT_BROWSER ? VIEW_CACHE_DOCUMENT_VIEWER
                                                : VIEW_CACHE_DOCUMENT_BROWSER;
}

// The view policy and cache model that the engine runs with.
static ViewPolicy engine_policy(Engine engine) {
    return engine == ENGINE_INVERTED_POLICY ? inverted_policy(&page_view_policy) : page_view_policy;
}

static ViewCacheModel engine_cache_model(Engine engine) {
    return engine == ENGINE_INVERTED_POLICY ? other_cache_model(page_cache_model)
                                            : page_cache_model;
}

static const char* page_folder = NULL;
static const char* fixed_page = empty_page;
static gboolean report = FALSE;

#if GTK_MAJOR_VERSION >= 4
// GTK 4 has no main loop of its own.
static GMainLoop* main_loop;
static void quit(void) {
    g_main_loop_quit(main_loop);
}
#else
static void quit(void) {
    gtk_main_quit();
}
#endif

static gboolean quit_main_loop(gpointer unused) {
    (void)unused;
    quit();
    return G_SOURCE_REMOVE;
}

static const char* content_type_of(const char* path) {
    static const char* const types[][2] = {{".html", "text/html"},
                                           {".js", "text/javascript"},
                                           {".css", "text/css"},
                                           {".svg", "image/svg+xml"}};
    for (size_t i = 0; i < G_N_ELEMENTS(types); i++) {
        if (g_str_has_suffix(path, types[i][0])) {
            return types[i][1];
        }
    }
    return "application/octet-stream";
}

static void finish(WebKitURISchemeRequest* request, GBytes* body, const char* content_type) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
    webkit_uri_scheme_response_set_content_type(response, content_type);
    // The page's module script is fetched in CORS mode, as from the calculator's own scheme.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", ORIGIN);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

static void on_page_request(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    if (page_folder == NULL) {
        GBytes* body = g_bytes_new_static(fixed_page, strlen(fixed_page));
        finish(request, body, "text/html");
        g_bytes_unref(body);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path == NULL || strcmp(path, "") == 0 || strcmp(path, "/") == 0) {
        path = "/index.html";
    }
    char* file = g_build_filename(page_folder, path, NULL);
    char* contents = NULL;
    gsize length = 0;
    GError* error = NULL;
    if (strstr(path, "..") != NULL || !g_file_get_contents(file, &contents, &length, &error)) {
        GError* failure = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %s", file,
                                      error != NULL ? error->message : "outside the folder");
        webkit_uri_scheme_request_finish_error(request, failure);
        g_error_free(failure);
        g_clear_error(&error);
    } else {
        GBytes* body = g_bytes_new_take(contents, length);
        finish(request, body, content_type_of(path));
        g_bytes_unref(body);
    }
    g_free(file);
}

static const char* json_bool(gboolean value) {
    return value ? "true" : "false";
}

static const char* cache_model_name(WebKitCacheModel model) {
    switch (model) {
    case WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER:
        return "document-viewer";
    case WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER:
        return "document-browser";
    case WEBKIT_CACHE_MODEL_WEB_BROWSER:
        return "web-browser";
    default:
        return "other";
    }
}

// What the view and its web context hold, read back from WebKit, in the view policy's terms.
static void print_settings(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    WebKitWebContext* context = webkit_web_view_get_context(view);
    printf("settings {\"developer_tools\":%s,\"tab_stops_on_links\":%s,"
           "\"back_forward_gestures\":%s,\"page_cache\":%s,\"console_output\":%s,"
           "\"script_opened_windows\":%s,\"gpu_drawing\":%s,\"cache_model\":\"%s\"}\n",
           json_bool(webkit_settings_get_enable_developer_extras(settings)),
           json_bool(webkit_settings_get_enable_tabs_to_links(settings)),
           json_bool(webkit_settings_get_enable_back_forward_navigation_gestures(settings)),
           json_bool(webkit_settings_get_enable_page_cache(settings)),
           json_bool(webkit_settings_get_enable_write_console_messages_to_stdout(settings)),
           json_bool(webkit_settings_get_javascript_can_open_windows_automatically(settings)),
           json_bool(webkit_settings_get_hardware_acceleration_policy(settings) !=
                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER),
           cache_model_name(webkit_web_context_get_cache_model(context)));
    fflush(stdout);
}

static gboolean on_input(gint fd, GIOCondition condition, gpointer unused) {
    (void)unused;
    char buffer[256];
    if ((condition & G_IO_IN) != 0 && read(fd, buffer, sizeof buffer) > 0) {
        return G_SOURCE_CONTINUE;
    }
    quit();
    return G_SOURCE_REMOVE;
}

// The message's value (a WebKitJavascriptResult in WebKitGTK 4.1, a JSCValue in 6.0) is not read.
static void on_bench_ready(WebKitUserContentManager* manager, gpointer result, gpointer data) {
    (void)manager;
    (void)result;
    // Only the first frame counts; a second message would come from a reload.
    static gboolean seen = FALSE;
    if (seen) {
        return;
    }
    seen = TRUE;
    if (report) {
        print_settings(WEBKIT_WEB_VIEW(data));
        g_unix_fd_add(STDIN_FILENO, G_IO_IN | G_IO_HUP | G_IO_ERR, on_input, NULL);
        return;
    }
    printf("first-frame %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    fflush(stdout);
    g_timeout_add(BENCH_LINGER_MS, quit_main_loop, NULL);
}

// The calculator's web context: its own persistent data folders and cache model (WebKit's
// default cache model with "--engine-defaults"). WebKitGTK 6.0 keeps the folders in the view's
// network session (network_session_new) and always sandboxes its web processes unless told
// otherwise from the environment, as the calculator does where the sandbox cannot run.
#if GTK_MAJOR_VERSION >= 4
static WebKitNetworkSession* network_session_new(void) {
    char* data_folder = g_build_filename(g_get_user_data_dir(), "bench-baseline", NULL);
    char* cache_folder = g_build_filename(g_get_user_cache_dir(), "bench-baseline", NULL);
    WebKitNetworkSession* session = webkit_network_session_new(data_folder, cache_folder);
    g_free(data_folder);
    g_free(cache_folder);
    return session;
}
#endif

static WebKitWebContext* create_context(gboolean sandboxed, Engine engine) {
#if GTK_MAJOR_VERSION >= 4
    if (!sandboxed) {
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    WebKitWebContext* context = webkit_web_context_new();
#else
    char* data_folder = g_build_filename(g_get_user_data_dir(), "bench-baseline", NULL);
    char* cache_folder = g_build_filename(g_get_user_cache_dir(), "bench-baseline", NULL);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_folder, "base-cache-directory", cache_folder, NULL);
    g_free(data_folder);
    g_free(cache_folder);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_sandbox_enabled(context, sandboxed);
#endif
    if (engine != ENGINE_DEFAULTS) {
        webkit_web_context_set_cache_model(context, view_cache_model(engine_cache_model(engine)));
    }
    webkit_web_context_register_uri_scheme(context, SCHEME, on_page_request, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    return context;
}

// The calculator's view settings (WebKitGTK's own defaults with "--engine-defaults").
static WebKitSettings* create_settings(Engine engine) {
    if (engine == ENGINE_DEFAULTS) {
        return webkit_settings_new();
    }
    const ViewPolicy policy = engine_policy(engine);
    return view_settings_new(&policy);
}

static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer data) {
    (void)view;
    answer_permission_request(request, (ViewPermissionAnswer)GPOINTER_TO_INT(data));
    return TRUE;
}

// The calculator's script engine options, before WebKit starts a process that reads them.
static void set_engine_options(Engine engine) {
    if (engine != ENGINE_CALCULATOR) {
        return;
    }
    for (size_t i = 0; i < G_N_ELEMENTS(engine_options); i++) {
        g_setenv(engine_options[i][0], engine_options[i][1], FALSE);
    }
}

int main(int argc, char** argv) {
#if GTK_MAJOR_VERSION >= 4
    /* The window is composited as the calculator's is: in software where its page is drawn
     * without the GPU, unless the user's own GSK_RENDERER says otherwise. */
    if (!page_view_policy.gpu_drawing) {
        g_setenv("GSK_RENDERER", "cairo", FALSE);
    }
    gtk_init();
    main_loop = g_main_loop_new(NULL, FALSE);
#else
    gtk_init(&argc, &argv);
#endif
    gboolean sandboxed = FALSE;
    Engine engine = ENGINE_CALCULATOR;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--sandbox") == 0) {
            sandboxed = TRUE;
        } else if (strcmp(argv[i], "--jit") == 0) {
            engine = ENGINE_CALCULATOR_WITH_JIT;
        } else if (strcmp(argv[i], "--engine-defaults") == 0) {
            engine = ENGINE_DEFAULTS;
        } else if (strcmp(argv[i], "--inverted-policy") == 0) {
            engine = ENGINE_INVERTED_POLICY;
        } else if (strcmp(argv[i], "--report") == 0) {
            report = TRUE;
        } else if (strcmp(argv[i], "--plain") == 0) {
            fixed_page = plain_page;
        } else if (strcmp(argv[i], "--page-folder") == 0 && i + 1 < argc) {
            page_folder = argv[++i];
        } else {
            fprintf(stderr, "bench_baseline: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    set_engine_options(engine);
    WebKitWebContext* context = create_context(sandboxed, engine);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitSettings* settings = create_settings(engine);
#if GTK_MAJOR_VERSION >= 4
    webkit_user_content_manager_register_script_message_handler(content, "benchReady", NULL);
    WebKitNetworkSession* session = network_session_new();
    GtkWidget* view =
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                     "user-content-manager", content, "settings", settings, NULL);
    g_object_unref(session);
#else
    webkit_user_content_manager_register_script_message_handler(content, "benchReady");
    GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content, "settings", settings, NULL);
#endif
    g_object_unref(settings);
    g_signal_connect(content, "script-message-received::benchReady", G_CALLBACK(on_bench_ready),
                     view);
    g_object_unref(content);
    if (engine != ENGINE_DEFAULTS) {
        g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request),
                         GINT_TO_POINTER(engine_policy(engine).permissions));
    }
    // The calculator's first colour, shown until the page has drawn.
    GdkRGBA background;
    gdk_rgba_parse(&background, "#121212");
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);

#if GTK_MAJOR_VERSION >= 4
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "baseline");
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 480);
    gtk_window_set_child(GTK_WINDOW(window), view);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(quit), NULL);

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ORIGIN "/");
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(main_loop);
#else
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "baseline");
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 480);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ORIGIN "/");
    gtk_widget_show_all(window);
    gtk_main();
#endif
    return 0;
}
