#include "gtk4_backend.hpp"

#include "display_watch.hpp"
#include "glib/fatal_log.hpp"
#include "menu.hpp"
#include "page_scheme.hpp"
#include "runtime/program_environment.hpp"
#include "runtime/report.hpp"
#include "user_input.hpp"
#include "view_settings.hpp"
#include "web_view.hpp"
#include "webkit/web_process_watch.hpp"
#include "window.hpp"

#include <clocale>
#include <string>

namespace runtime::gtk4 {

EngineFolders Gtk4Backend::user_folders() {
    return {g_get_user_data_dir(), g_get_user_cache_dir()};
}

void Gtk4Backend::prepare_process(const backend::ProcessPreparation& preparation) {
    // WebKit's web processes inherit the program's environment, and read the options there.
    for (const backend::EngineOption& option : preparation.engine_options) {
        set_program_variable(std::string(option.name), std::string(option.value));
    }
    glib::settle_accessibility_bus_address();
    // WebKitGTK 6.0 always starts its web processes in the sandbox and has no call to run them
    // without it: only the environment can, and it is set here, while no other thread reads it.
    // So the check is waited for now, not while the toolkit starts.
    native_.sandbox = glib::SandboxCheck::start();
    if (!native_.sandbox->usable()) {
        set_program_variable("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1");
    }
}

std::optional<backend::ToolkitFailure> Gtk4Backend::start_toolkit(const AppConfig& config) {
    // GLib creates no application under an identifier it refuses; the build checks the setting,
    // and this keeps one from elsewhere from ending in GLib's warnings with no window.
    if (g_application_id_is_valid(config.identifier.c_str()) == FALSE) {
        return backend::ToolkitFailure::IdentifierRefused;
    }
    glib::end_on_fatal_library_messages();
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    // Sets the locale from the environment, and opens the display.
    if (gtk_init_check() == FALSE) {
        return backend::ToolkitFailure::NoDisplay;
    }
    watch_display(gdk_display_get_default());
    // Each start is a program of its own: no single-instance guard.
    native_.gtk_application = glib::GObjectPtr<GtkApplication>(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!native_.gtk_application) {
        return backend::ToolkitFailure::NoApplication;
    }
    return std::nullopt;
}

Result<void> Gtk4Backend::start_engine(const EngineSettings& settings) {
    engine_ = settings;
    native_.network_session = glib::GObjectPtr<WebKitNetworkSession>(
        webkit_network_session_new(engine_.folders.data.c_str(), engine_.folders.cache.c_str()));
    native_.web_context = glib::GObjectPtr<WebKitWebContext>(webkit_web_context_new());
    WebKitWebContext* context = native_.web_context.get();
    webkit_web_context_set_cache_model(context, cache_model_of(engine_.cache_model));
    if (!engine_.language.empty()) {
        const char* languages[] = {engine_.language.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(context, languages);
    }
    register_page_scheme(context, engine_);
    backend::modes::allow_automation(native_, native_.app);
    return {};
}

std::size_t Gtk4Backend::start_view(const backend::ViewDescription& view) {
    WebKitWebView* web_view =
        start_web_view(native_.app, native_.web_context.get(), native_.network_session.get(), view);
    const std::size_t index = native_.views.size();
    native_.views.push_back(web_view);
    backend::modes::probe_host_state(native_, index);
    backend::modes::watch_first_frame(native_, index);
    webkit::watch_web_process(web_view, view.start_address, view.unanswered_limit);
    gtk4::watch_user_input(web_view);
    webkit_web_view_load_uri(web_view, view.start_address.c_str());
    return index;
}

int Gtk4Backend::run_loop(std::function<void()> ready) {
    ready_ = std::move(ready);
    g_signal_connect(native_.gtk_application.get(), "activate",
                     G_CALLBACK(+[](GApplication*, gpointer data) {
                         auto& self = *static_cast<Gtk4Backend*>(data);
                         if (auto ready = std::exchange(self.ready_, nullptr)) {
                             ready();
                         }
                     }),
                     this);
    return g_application_run(G_APPLICATION(native_.gtk_application.get()), 0, nullptr);
}

void Gtk4Backend::install_menu(const MenuBar& bar, const AboutOptions& about) {
    gtk4::install_menu(native_.gtk_application.get(), bar, about);
}

void Gtk4Backend::open_window(std::size_t view_index, const WindowSettings& settings,
                              const IconImage& icon, std::span<const IconImage> larger_icons) {
    open_page_window(native_, view_index, settings, icon, larger_icons, engine_.folders.cache);
    backend::modes::answer_close_requests(native_, view_index);
}

} // namespace runtime::gtk4

namespace runtime {

Result<void> AppBuilder::run(AppContext context) && {
    auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
                                 std::move(program_));
    if (!app) {
        return app.error();
    }
    // Everything the event loop points into lives until the process ends: the loop returns only
    // for end_process, which leaves this frame standing. A start that fails lets it go.
    const std::unique_ptr<Application> running = std::move(app).value();
    gtk4::Gtk4Backend backend(*running);
    auto status = backend::run_application(backend, *running);
    if (!status) {
        return status.error();
    }
    end_process(status.value());
}

} // namespace runtime
