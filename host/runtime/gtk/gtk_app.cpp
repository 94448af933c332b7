#include "automation_probe.hpp"
#include "glib_ptr.hpp"
#include "gtk_menu.hpp"
#include "runtime/builder.hpp"
#include "runtime/dispatch.hpp"
#include "runtime/invocation_key.hpp"
#include "runtime/menu.hpp"
#include "runtime/page_address.hpp"
#include "runtime/page_scripts.hpp"
#include "runtime/thread_pool.hpp"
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

namespace gtk {

namespace {

constexpr unsigned worker_threads = 2;

// A window's web view whose page is already loading, waiting for the window around it.
struct LoadingView {
    const WindowSettings* settings;
    WebKitWebView* view;
};

// Everything the running application owns; lives until the process ends.
struct Application {
    AppContext context;
    std::vector<std::unique_ptr<Service>> services;
    SetupFn setup;
    ProgramSettings program;
    ThreadPool workers{worker_threads};
    std::string invoke_key = draw_invocation_key();
    std::string page_origin;
    std::unique_ptr<CallDispatcher> dispatcher;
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

std::vector<std::string> page_scripts_for(const Application& app, const WindowSettings& window) {
    BridgeOptions options;
    options.invoke_key = app.invoke_key;
    options.window_label = window.label;
    options.webview_label = window.label;
    for (const auto& service : app.services) {
        if (auto script = service->page_script(); !script.empty()) {
            options.service_scripts.push_back(std::move(script));
        }
    }
    return page_scripts(options);
}

#if HOST_AUTOMATION
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Application*>(data)->main_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    const auto& app = *static_cast<Application*>(data);
    const gtk::ApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), app.context.package.name.c_str());
    const auto& version = app.context.package.version;
    webkit_application_info_set_version(info.get(), static_cast<guint64>(version.major),
                                        static_cast<guint64>(version.minor),
                                        static_cast<guint64>(version.patch));
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}
#endif

#if HOST_BENCH
gboolean quit_application(gpointer data) {
    g_application_quit(G_APPLICATION(static_cast<Application*>(data)->gtk_application.get()));
    return G_SOURCE_REMOVE;
}

// The benchmark reads the moment of the first frame from standard output, in the monotonic clock
// it started the program by, then reads memory and idle use while the program lingers.
void on_bench_ready(WebKitUserContentManager* content, WebKitJavascriptResult*, gpointer data) {
    // Only the first frame counts; a later message would come from a reload.
    g_signal_handlers_disconnect_by_func(content, reinterpret_cast<gpointer>(on_bench_ready), data);
    std::printf("first-frame %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    std::fflush(stdout);
    g_timeout_add(HOST_BENCH_LINGER_MS, quit_application, data);
}
#endif

// Creates a window's web view and starts loading its page. The web process takes longer to start
// than anything else before the first frame, so this runs before the GTK application is
// registered and before the menu and the window are built, which then happen while it starts.
WebKitWebView* start_page(Application& app, const WindowSettings& settings) {
    WebViewOptions options{.window = settings,
                           .program = app.program,
                           .page_origin = app.page_origin,
                           .page_scripts = page_scripts_for(app, settings),
                           .dispatcher = *app.dispatcher,
                           .invoke_key = app.invoke_key,
                           .controlled_by_automation = HOST_AUTOMATION != 0};
    WebKitWebView* view = create_web_view(app.web_context.get(), options);
#if HOST_AUTOMATION
    install_automation_probe(webkit_web_view_get_user_content_manager(view), app.workers);
#endif
#if HOST_BENCH
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler(content, "benchReady");
    g_signal_connect(content, "script-message-received::benchReady", G_CALLBACK(on_bench_ready),
                     &app);
#endif
#if HOST_DEV_SERVER
    const std::string address = app.context.config.build.dev_url
                                    ? app.context.config.build.dev_url->text
                                    : start_address(settings);
#else
    const std::string address = start_address(settings);
#endif
    webkit_web_view_load_uri(view, address.c_str());
    if (app.main_view == nullptr) {
        app.main_view = view;
    }
    return view;
}

void open_window(Application& app, const LoadingView& loading) {
    GtkApplicationWindow* window =
        create_window(app.gtk_application.get(), *loading.settings, app.context.default_window_icon,
                      app.context.larger_window_icons, loading.view);
    install_window_actions(window, loading.view);
    if (loading.settings->visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
    }
}

void on_activate(GtkApplication*, gpointer data) {
    auto& app = *static_cast<Application*>(data);
    const auto& config = app.context.config;
    install_menu_bar(app.gtk_application.get(), build_default_menu(app.context.package),
                     about_options(app.context.package, config));
    for (const auto& loading : app.loading_views) {
        open_window(app, loading);
    }
    app.loading_views.clear();
    if (app.setup) {
        if (auto ready = app.setup(); !ready) {
            fail(app.program, "error while running the application: " + ready.error().message);
        }
    }
}

} // namespace

} // namespace gtk

Result<void> AppBuilder::run(AppContext context) && {
    // GLib creates no application under an identifier it refuses. The build checks the setting;
    // this keeps a context from elsewhere from ending in GLib's warnings with no window.
    if (g_application_id_is_valid(context.config.identifier.c_str()) == FALSE) {
        return Error{"the application identifier \"" + context.config.identifier +
                     "\" is not one that GLib accepts"};
    }
    // Before GTK and WebKit read the environment; the sandbox check then runs meanwhile.
    gtk::forget_gone_accessibility_bus(program_.log_prefix);
    auto sandbox = gtk::SandboxCheck::start();

    // Docks and task switchers match the window to its desktop entry by these names, which the
    // display connection takes over when it opens.
    g_set_prgname(context.config.identifier.c_str());
    g_set_application_name(context.config.product_name.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return Error{"cannot open a display: no window system is available",
                     ErrorCode::Unavailable};
    }
    gdk_set_program_class(context.config.identifier.c_str());
    if (context.config.windows.empty()) {
        return Error{"the configuration has no window", ErrorCode::InvalidConfiguration};
    }
    // The application lives until the process ends; the event loop's callbacks point into it.
    auto* app = new gtk::Application;
    app->context = std::move(context);
    app->services = std::move(services_);
    app->setup = std::move(setup_);
    app->program = std::move(program_);
    ServiceContext service_context{app->context.config, app->workers};
    for (auto& service : app->services) {
        if (auto ready = service->setup(service_context); !ready) {
            return ready.error();
        }
    }
    std::vector<Service*> services;
    for (auto& service : app->services) {
        services.push_back(service.get());
    }
    app->page_origin = origin_of(start_address(app->context.config.windows.front()));
    app->dispatcher = std::make_unique<CallDispatcher>(*app->context.authority, app->page_origin,
                                                       app->invoke_key, std::move(services));

    // Each start opens its own window: no single-instance guard.
    app->gtk_application = gtk::GObjectPtr<GtkApplication>(
        gtk_application_new(app->context.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!app->gtk_application) {
        return Error{"cannot create the application \"" + app->context.config.identifier + "\""};
    }
    auto web_context = gtk::create_web_context(app->context, app->page_origin,
                                               sandbox.usable(app->program.log_prefix));
    if (!web_context) {
        return web_context.error();
    }
    app->web_context = std::move(web_context).value();
#if HOST_AUTOMATION
    webkit_web_context_set_automation_allowed(app->web_context.get(), TRUE);
    g_signal_connect(app->web_context.get(), "automation-started",
                     G_CALLBACK(gtk::on_automation_started), app);
#endif
    for (const auto& window : app->context.config.windows) {
        if (window.create) {
            app->loading_views.push_back({&window, gtk::start_page(*app, window)});
        }
    }
    g_signal_connect(app->gtk_application.get(), "activate", G_CALLBACK(gtk::on_activate), app);

    // The program reads no command-line argument of its own, so none is handed on.
    const int status = g_application_run(G_APPLICATION(app->gtk_application.get()), 0, nullptr);
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace runtime
