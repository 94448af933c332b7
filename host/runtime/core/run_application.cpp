#include "runtime/backend/backend.hpp"
#include "runtime/backend/engine_options.h"
#include "runtime/report.hpp"

#include <clocale>
#include <vector>

namespace runtime::backend {

namespace {

// The script engine's options the program runs its pages with (engine_options.h).
std::vector<EngineOption> page_engine_options() {
    std::vector<EngineOption> options;
    for (const auto& [name, value] : engine_options) {
        options.push_back({name, value});
    }
    return options;
}

} // namespace

Error toolkit_failure_error(ToolkitFailure failure, const AppConfig& config) {
    switch (failure) {
    case ToolkitFailure::IdentifierRefused:
        return {"the application identifier \"" + config.identifier +
                    "\" is not one that the toolkit accepts",
                ErrorCode::InvalidConfiguration};
    case ToolkitFailure::NoDisplay:
        return {"cannot open a display: no window system is available", ErrorCode::Unavailable};
    case ToolkitFailure::NoApplication:
        break;
    }
    return {"cannot create the application \"" + config.identifier + "\"", ErrorCode::Unavailable};
}

Result<int> run_application(Backend& backend, const Application& app) {
    const AppConfig& config = app.context.config;
    // Made before the toolkit starts: the engine would end the program over a folder it cannot
    // make, and a failed start must come before any window.
    auto folders = make_engine_folders(backend.user_folders(), config.identifier);
    if (!folders) {
        return folders.error();
    }
    // Before the toolkit and the engine read the environment.
    backend.prepare_process(ProcessPreparation{.engine_options = page_engine_options(),
                                               .gpu_compositing = page_view_policy.gpu_drawing});
    if (const auto failure = backend.start_toolkit(config)) {
        return toolkit_failure_error(*failure, config);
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
                end_with_fatal_error("error while running the application: " +
                                     ready.error().message);
            }
        }
    });
}

} // namespace runtime::backend
