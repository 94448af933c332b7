/* The WebKit C API of the engine a library is built against, and one name for each call where
 * the engine's two API generations differ. RUNTIME_WEBKIT_API_2022 names the generation, and the
 * build sets it for each backend library it compiles from gtk/: 1 for the API WebKitGTK 6.0
 * brought (network sessions, script messages as JSC values, the sandbox always on), 0 for
 * WebKitGTK 4.1. This header is the only place that asks which; nothing asks for the toolkit's
 * version to learn the engine's. The names it adds are no engine's, and so take the runtime's
 * prefix (runtime_, Runtime) rather than WebKit's, where a reader would look for them in vain
 * and a later engine could bring the same name. C, so that the bench's bare web view
 * (bench/baseline) calls the same names. */
#ifndef RUNTIME_WEBKIT_API_H
#define RUNTIME_WEBKIT_API_H

#ifndef RUNTIME_WEBKIT_API_2022
#error "RUNTIME_WEBKIT_API_2022 names the engine generation: the build sets it to 0 or 1"
#endif

#include <stdbool.h>

#if RUNTIME_WEBKIT_API_2022
#include <webkit/webkit.h>
#else
#include <webkit2/webkit2.h>
#endif

/* Where the engine keeps the website data and cache of the views: a network session, which each
 * view is given as it is made (6.0), or a website data manager, which the web context holds
 * (4.1). */
#if RUNTIME_WEBKIT_API_2022
typedef WebKitNetworkSession RuntimeDataStore;
#else
typedef WebKitWebsiteDataManager RuntimeDataStore;
#endif

static inline RuntimeDataStore* runtime_data_store_new(const char* data_folder,
                                                       const char* cache_folder) {
#if RUNTIME_WEBKIT_API_2022
    return webkit_network_session_new(data_folder, cache_folder);
#else
    return webkit_website_data_manager_new("base-data-directory", data_folder,
                                           "base-cache-directory", cache_folder, NULL);
#endif
}

static inline WebKitWebContext* runtime_context_new_for_store(RuntimeDataStore* store) {
#if RUNTIME_WEBKIT_API_2022
    (void)store;
    return webkit_web_context_new();
#else
    return webkit_web_context_new_with_website_data_manager(store);
#endif
}

/* A view on `context` whose data is `store`'s; floating, as every new widget. */
static inline WebKitWebView* runtime_view_new_for_store(WebKitWebContext* context,
                                                        RuntimeDataStore* store,
                                                        WebKitUserContentManager* content,
                                                        WebKitSettings* settings, bool automated) {
#if RUNTIME_WEBKIT_API_2022
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "network-session", store, "user-content-manager", content,
                                        "settings", settings, "is-controlled-by-automation",
                                        automated ? TRUE : FALSE, NULL));
#else
    (void)store;
    return WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", automated ? TRUE : FALSE, NULL));
#endif
}

/* Whether only the environment turns the web process sandbox off: 6.0 always starts its web
 * processes in it, unless WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set before the first; 4.1
 * takes the choice from webkit_web_context_set_sandbox_enabled. */
static inline bool runtime_sandbox_set_by_environment(void) {
    return RUNTIME_WEBKIT_API_2022 != 0;
}

static inline void runtime_context_set_sandbox(WebKitWebContext* context, bool sandboxed) {
#if RUNTIME_WEBKIT_API_2022
    (void)context;
    (void)sandboxed;
#else
    webkit_web_context_set_sandbox_enabled(context, sandboxed ? TRUE : FALSE);
#endif
}

/* What a script message handler's signal ("script-message-received::<name>") hands over: the
 * message's value itself (6.0), or a result that holds it (4.1). */
#if RUNTIME_WEBKIT_API_2022
typedef JSCValue RuntimeScriptMessage;
#else
typedef WebKitJavascriptResult RuntimeScriptMessage;
#endif

static inline JSCValue* runtime_script_message_value(RuntimeScriptMessage* message) {
#if RUNTIME_WEBKIT_API_2022
    return message;
#else
    return webkit_javascript_result_get_js_value(message);
#endif
}

/* Registers the handler `name` in the page's own script world. */
static inline void runtime_register_message_handler(WebKitUserContentManager* content,
                                                    const char* name) {
#if RUNTIME_WEBKIT_API_2022
    webkit_user_content_manager_register_script_message_handler(content, name, NULL);
#else
    webkit_user_content_manager_register_script_message_handler(content, name);
#endif
}

#endif
