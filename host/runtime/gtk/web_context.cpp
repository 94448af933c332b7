#include "web_context.hpp"

#include "own_folder.hpp"
#include "page_scheme.hpp"

#include <algorithm>
#include <clocale>
#include <string>

namespace runtime::gtk {

namespace {

// The page's language as WebKit itself derives it from the locale of messages: "de_CH.UTF-8"
// gives "de-CH"; empty for the "C" locale, where WebKit keeps its own default. A sandboxed web
// process cannot always read the locale's files (one made with localedef outside the system's
// folders, say), so the language is handed over rather than left for it to find.
std::string locale_language() {
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    std::string name = locale == nullptr ? "" : locale;
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string user_folder(const gchar* base, const std::string& identifier) {
    const GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
    return path.get();
}

} // namespace

Result<GObjectPtr<WebKitWebContext>>
create_web_context(const AppContext& context, const std::string& page_origin, bool sandboxed) {
    const auto& identifier = context.config.identifier;
    const std::string data_folder = user_folder(g_get_user_data_dir(), identifier);
    const std::string cache_folder = user_folder(g_get_user_cache_dir(), identifier);
    for (const auto& [what, folder] : {std::pair{"data", &data_folder}, {"cache", &cache_folder}}) {
        if (auto made = make_own_folder(what, *folder); !made) {
            return made.error();
        }
    }
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", data_folder.c_str(),
                                        "base-cache-directory", cache_folder.c_str(), nullptr));

    GObjectPtr<WebKitWebContext> web_context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // Before any web process starts: the page then runs without access to the user's files,
    // the network or other processes, should anything in it ever be subverted.
    webkit_web_context_set_sandbox_enabled(web_context.get(), sandboxed ? TRUE : FALSE);
    if (const std::string language = locale_language(); !language.empty()) {
        const gchar* languages[] = {language.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(web_context.get(), languages);
    }
    // One local page that never navigates: no need for a page cache or a large memory cache.
    webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(web_context.get(), *context.assets, page_origin);
    return web_context;
}

} // namespace runtime::gtk
