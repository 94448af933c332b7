#include "web_context.hpp"

#include "page_scheme.hpp"
#include "view_settings.h"

namespace runtime::gtk {

glib::GObjectPtr<WebKitWebContext> create_web_context(const EngineSettings& settings,
                                                      bool sandboxed) {
    glib::GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", settings.folders.data.c_str(), "base-cache-directory",
        settings.folders.cache.c_str(), nullptr));

    glib::GObjectPtr<WebKitWebContext> web_context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // Before any web process starts: the page then runs without access to the user's files,
    // the network or other processes, should anything in it ever be subverted.
    webkit_web_context_set_sandbox_enabled(web_context.get(), sandboxed ? TRUE : FALSE);
    // A sandboxed web process cannot always read the locale's files (one made with localedef
    // outside the system's folders, say), so the language is handed over rather than left for
    // it to find.
    if (!settings.language.empty()) {
        const gchar* languages[] = {settings.language.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(web_context.get(), languages);
    }
    webkit_web_context_set_cache_model(web_context.get(), view_cache_model(settings.cache_model));
    register_page_scheme(web_context.get(), *settings.assets, settings.page_origin);
    return web_context;
}

} // namespace runtime::gtk
