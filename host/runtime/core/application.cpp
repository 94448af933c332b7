/*
 * Assembles an Application on the heap from a context, services, a setup callback and program
 * settings. Services are set up first, because the dispatcher needs their handlers and the window
 * scripts are asked of them afterwards. The dispatcher and every window's scripts take the same
 * invocation key, so it must be drawn before either is built.
 */
#include "runtime/backend/application.hpp"

#include "page_source.hpp"
#include "runtime/backend/page_scripts.hpp"
#include "runtime/invocation_key.hpp"

#include <utility>

namespace runtime {

namespace {

constexpr unsigned worker_threads = 2;

std::vector<std::string> page_scripts_for(const Application& app, const WindowSettings& window) {
    BridgeOptions options;
    options.invoke_key = app.invoke_key;
    options.window_label = window.label;
    options.webview_label = window.label;
    for (const auto& service : app.services) {
        // A service with an empty script adds nothing; the others keep registration order.
        if (auto script = service->page_script(); !script.empty()) {
            options.service_scripts.push_back(std::move(script));
        }
    }
    return page_scripts(options);
}

} // namespace

AppBuilder::AppBuilder() = default;

AppBuilder& AppBuilder::add_service(std::unique_ptr<Service> service) {
    services_.push_back(std::move(service));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
    setup_ = std::move(setup);
    return *this;
}

AppBuilder& AppBuilder::program(ProgramSettings settings) {
    program_ = std::move(settings);
    return *this;
}

Result<std::unique_ptr<Application>>
build_application(AppContext context, std::vector<std::unique_ptr<Service>> services, SetupFn setup,
                  ProgramSettings program) {
    // Checked before anything is moved or started, and it keeps the front() call below valid.
    if (context.config.windows.empty()) {
        return Error{"the configuration has no window", ErrorCode::InvalidConfiguration};
    }
    auto app = std::make_unique<Application>();
    app->context = std::move(context);
    app->program = std::move(program);
    app->services = std::move(services);
    app->setup = std::move(setup);
    app->workers = std::make_unique<ThreadPool>(worker_threads);
    app->invoke_key = draw_invocation_key();

    const ServiceContext service_context{app->context.config, *app->workers};
    std::vector<Service*> handlers;
    for (auto& service : app->services) {
        // The first failure ends the build and destroys the partly built application, including
        // services already set up.
        if (auto ready = service->setup(service_context); !ready) {
            return ready.error();
        }
        // Non-owning pointer; app->services keeps the service alive.
        handlers.push_back(service.get());
    }

    const AppConfig& config = app->context.config;
    // Origins come from the first configured window, even if its create flag is false.
    app->page_origins = page_source(config, config.windows.front()).own_origins;
    app->dispatcher = std::make_unique<CallDispatcher>(*app->context.authority, app->page_origins,
                                                       app->invoke_key, std::move(handlers));
    app->menu = build_default_menu(app->context.package);
    app->about = about_options(app->context.package, config, platform_menu_conventions(),
                               app->context.default_window_icon);
    for (const WindowSettings& window : config.windows) {
        if (window.create) {
            // Stores a pointer into app->context.config.windows, so that vector must not be
            // resized or replaced afterwards.
            app->windows.push_back({&window, page_source(config, window).start_address,
                                    page_scripts_for(*app, window)});
        }
    }
    return app;
}

} // namespace runtime
