#include "web_context.hpp"

#include "page_scheme.hpp"

namespace runtime::gtk {

namespace {

std::string user_folder(const gchar* base, const std::string& identifier) {
    gchar* path = g_build_filename(base, identifier.c_str(), nullptr);
    std::string folder(path);
    g_free(path);
    return folder;
}

} // namespace

GObjectPtr<WebKitWebContext> create_web_context(const AppContext& context,
                                                const std::string& page_origin) {
    const auto& identifier = context.config.identifier;
    const std::string data_folder = user_folder(g_get_user_data_dir(), identifier);
    const std::string cache_folder = user_folder(g_get_user_cache_dir(), identifier);
    GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(),
        nullptr));

    GObjectPtr<WebKitWebContext> web_context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // One local page that never navigates: no need for a page cache or a large memory cache.
    webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(web_context.get(), *context.assets, page_origin);
    return web_context;
}

} // namespace runtime::gtk
