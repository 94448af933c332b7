#include "runtime/backend/backend.hpp"
#include "runtime/report.hpp"

#include <clocale>
#include <vector>

namespace runtime::backend {

Result<int> run_application(Backend& backend, const Application& app) {
    const AppConfig& config = app.context.config;
    // Made before the toolkit starts: the engine would end the program over a folder it cannot
    // make, and a failed start must come before any window.
    auto folders = make_engine_folders(backend.user_folders(), config.identifier);
    if (!folders) {
        return folders.error();
    }
    // Before the toolkit and the engine read the environment. The script engine runs without
    // its compilers (ProcessPreparation says why).
    backend.prepare_process(ProcessPreparation{.script_compilers = false});
    if (auto started = backend.start_toolkit(config); !started) {
        return started.error();
    }
    // The toolkit has set the locale from the environment by now.
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    EngineSettings engine{.folders = std::move(folders).value(),
                          .assets = app.context.assets.get(),
                          // The page scheme answers for the first of the page's origins, its own.
                          .page_origin = app.page_origins.front(),
                          .language = language_of_locale(locale != nullptr ? locale : ""),
                          .cache_model = page_cache_model};
    if (auto started = backend.start_engine(engine); !started) {
        return started.error();
    }

    std::vector<std::size_t> views;
    for (const WindowDescription& window : app.windows) {
        const auto& colour = window.settings->background_color ? window.settings->background_color
                                                               : app.program.first_page_colour;
        views.push_back(
            backend.start_view({window.settings, window.start_address, window.page_scripts, colour,
                                page_view_policy, unanswered_web_process_limit}));
    }
    return backend.run_loop([&] {
        backend.install_menu(app.menu, app.about);
        for (std::size_t i = 0; i < app.windows.size(); ++i) {
            backend.open_window(views[i], *app.windows[i].settings, app.context.default_window_icon,
                                app.context.larger_window_icons);
        }
        if (app.setup) {
            if (auto ready = app.setup(); !ready) {
                end_with_fatal_error("main", "error while running the application: " +
                                                 ready.error().message);
            }
        }
    });
}

} // namespace runtime::backend
