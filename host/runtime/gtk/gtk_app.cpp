#include "application.hpp"
#include "build_mode.hpp"
#include "engine_options.hpp"
#include "glib_ptr.hpp"
#include "gtk_menu.hpp"
#include "sandbox.hpp"
#include "web_context.hpp"
#include "web_view.hpp"
#include "window.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <memory>
#include <vector>
#include <webkit2/webkit2.h>

namespace runtime {

namespace gtk {

namespace {

// A window's web view whose page is already loading, waiting for the window around it.
struct LoadingView {
    const WindowDescription* window;
    WebKitWebView* view;
};

// The application and what GTK holds of it; lives until the process ends, since the event
// loop's callbacks point into it.
struct RunningApplication {
    std::unique_ptr<Application> app;
    GObjectPtr<GtkApplication> gtk_application;
    GObjectPtr<WebKitWebContext> web_context;
    WebKitWebView* main_view = nullptr;
    std::vector<LoadingView> loading_views;
};

[[noreturn]] void fail(const ProgramSettings& program, std::string_view message) {
    std::fprintf(stderr, "%sfatal error on thread 'main': %.*s\n", program.log_prefix.c_str(),
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(program.failed_start_status);
}

// Creates a window's web view and starts loading its page. The web process takes longer to start
// than anything else before the first frame, so this runs before the GTK application is
// registered and before the menu and the window are built, which then happen while it starts.
WebKitWebView* start_page(RunningApplication& running, const WindowDescription& window) {
    const Application& app = *running.app;
    const WebViewOptions options{.window = *window.settings,
                                 .program = app.program,
                                 .page_origins = app.page_origins,
                                 .page_scripts = window.page_scripts,
                                 .dispatcher = *app.dispatcher,
                                 .invoke_key = app.invoke_key,
                                 .controlled_by_automation = views_controlled_by_automation()};
    WebKitWebView* view = create_web_view(running.web_context.get(), options);
    probe_host_state(view, *running.app->workers);
    watch_first_frame(running.gtk_application.get(), view);
    webkit_web_view_load_uri(view, window.start_address.c_str());
    if (running.main_view == nullptr) {
        running.main_view = view;
    }
    return view;
}

void open_window(RunningApplication& running, const LoadingView& loading) {
    const WindowSettings& settings = *loading.window->settings;
    const AppContext& context = running.app->context;
    GtkApplicationWindow* window =
        create_window(running.gtk_application.get(), settings, context.default_window_icon,
                      context.larger_window_icons, loading.view);
    install_window_actions(window, loading.view);
    if (settings.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
    }
}

void on_activate(GtkApplication*, gpointer data) {
    auto& running = *static_cast<RunningApplication*>(data);
    const Application& app = *running.app;
    install_menu_bar(running.gtk_application.get(), app.menu, app.about);
    for (const auto& loading : running.loading_views) {
        open_window(running, loading);
    }
    running.loading_views.clear();
    if (app.setup) {
        if (auto ready = app.setup(); !ready) {
            fail(app.program, "error while running the application: " + ready.error().message);
        }
    }
}

} // namespace

} // namespace gtk

namespace {

// Maps the application onto GTK and runs its event loop on the calling thread. Returns only with
// an error; otherwise the process ends with the loop's status.
Result<void> run_application(std::unique_ptr<Application> app) {
    const AppConfig& config = app->context.config;
    const ProgramSettings& program = app->program;
    // GLib creates no application under an identifier it refuses. The build checks the setting;
    // this keeps a context from elsewhere from ending in GLib's warnings with no window.
    if (g_application_id_is_valid(config.identifier.c_str()) == FALSE) {
        return Error{"the application identifier \"" + config.identifier +
                         "\" is not one that GLib accepts",
                     ErrorCode::InvalidConfiguration};
    }
    // Before GTK and WebKit read the environment; the sandbox check then runs meanwhile.
    gtk::forget_gone_accessibility_bus(program.log_prefix);
    gtk::set_engine_options();
    auto sandbox = gtk::SandboxCheck::start();

    // Docks and task switchers match the window to its desktop entry by these names, which the
    // display connection takes over when it opens.
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return Error{"cannot open a display: no window system is available",
                     ErrorCode::Unavailable};
    }
    gdk_set_program_class(config.identifier.c_str());

    auto* running = new gtk::RunningApplication;
    running->app = std::move(app);
    // Each start opens its own window: no single-instance guard.
    running->gtk_application = gtk::GObjectPtr<GtkApplication>(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!running->gtk_application) {
        return Error{"cannot create the application \"" + config.identifier + "\"",
                     ErrorCode::Unavailable};
    }
    // The page scheme answers for the first of the page's origins, its own.
    auto web_context =
        gtk::create_web_context(running->app->context, running->app->page_origins.front(),
                                sandbox.usable(program.log_prefix));
    if (!web_context) {
        return web_context.error();
    }
    running->web_context = std::move(web_context).value();
    gtk::allow_automation(running->web_context.get(), running->app->context.package,
                          [running] { return running->main_view; });
    for (const WindowDescription& window : running->app->windows) {
        running->loading_views.push_back({&window, gtk::start_page(*running, window)});
    }
    g_signal_connect(running->gtk_application.get(), "activate", G_CALLBACK(gtk::on_activate),
                     running);

    // The program reads no command-line argument of its own, so none is handed on.
    const int status = g_application_run(G_APPLICATION(running->gtk_application.get()), 0, nullptr);
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace

Result<void> AppBuilder::run(AppContext context) && {
    auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
                                 std::move(program_));
    if (!app) {
        return app.error();
    }
    return run_application(std::move(app).value());
}

} // namespace runtime
