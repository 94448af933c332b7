#include "engine.hpp"

#include "page_scheme.hpp"
#include "runtime/program_environment.hpp"
#include "toolkit.hpp"
#include "view_settings.h"
#include "web_process_watch.hpp"
#include "web_view.hpp"

#include <string>

namespace runtime::webkit {

void prepare_process(backend::Native& native, const backend::ProcessPreparation& preparation) {
    // WebKit's web processes inherit the program's environment, and read the options there.
    for (const backend::EngineOption& option : preparation.engine_options) {
        set_program_variable(std::string(option.name), std::string(option.value));
    }
    // Before the toolkit reads the environment.
    glib::settle_accessibility_bus_address();
    native.sandbox = glib::SandboxCheck::start();
    if (runtime_sandbox_set_by_environment() && !native.sandbox->usable()) {
        set_program_variable("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1");
    }
}

void start_engine(backend::Native& native, const EngineSettings& settings) {
    native.data_store = glib::GObjectPtr<RuntimeDataStore>(
        runtime_data_store_new(settings.folders.data.c_str(), settings.folders.cache.c_str()));
    native.web_context =
        glib::GObjectPtr<WebKitWebContext>(runtime_context_new_for_store(native.data_store.get()));
    WebKitWebContext* context = native.web_context.get();
    // Before any web process starts: the page then runs without access to the user's files,
    // the network or other processes, should anything in it ever be subverted.
    if (!runtime_sandbox_set_by_environment()) {
        runtime_context_set_sandbox(context, native.sandbox->usable());
    }
    // A sandboxed web process cannot always read the locale's files (one made with localedef
    // outside the system's folders, say), so the language is handed over rather than left for
    // it to find.
    if (!settings.language.empty()) {
        const gchar* languages[] = {settings.language.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(context, languages);
    }
    webkit_web_context_set_cache_model(context, view_cache_model(settings.cache_model));
    register_page_scheme(context, *settings.assets, settings.page_origin);
    backend::modes::allow_automation(native, native.app);
}

std::size_t start_view(backend::Native& native, const backend::ViewDescription& view) {
    WebKitWebView* web_view = create_web_view(native, view);
    const std::size_t index = native.views.size();
    native.views.push_back(web_view);
    backend::modes::probe_host_state(native, index);
    backend::modes::watch_first_frame(native, index);
    watch_web_process(web_view, view.start_address, view.unanswered_limit);
    toolkit::watch_user_input(web_view);
    webkit_web_view_load_uri(web_view, view.start_address.c_str());
    return index;
}

} // namespace runtime::webkit
