#include "gtk_backend.hpp"

#include "display_watch.hpp"
#include "engine.hpp"
#include "glib/fatal_log.hpp"
#include "menu_bar.hpp"
#include "runtime/builder.hpp"
#include "runtime/report.hpp"
#include "window.hpp"

#include <utility>

namespace runtime {

namespace gtk {

namespace {

void on_activate(GtkApplication*, gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
}

} // namespace

EngineFolders GtkBackend::user_folders() {
    return {g_get_user_data_dir(), g_get_user_cache_dir()};
}

void GtkBackend::prepare_process(const backend::ProcessPreparation& preparation) {
    webkit::prepare_process(native_, preparation);
}

std::optional<backend::ToolkitFailure> GtkBackend::start_toolkit(const AppConfig& config) {
    // GLib creates no application under an identifier it refuses. The build checks the setting;
    // this keeps a context from elsewhere from ending in GLib's warnings with no window.
    if (g_application_id_is_valid(config.identifier.c_str()) == FALSE) {
        return backend::ToolkitFailure::IdentifierRefused;
    }
    glib::end_on_fatal_library_messages();

    // Docks and task switchers match the window to its desktop entry by these names, which the
    // display connection takes over when it opens. gtk_init_check sets the process locale from
    // the environment.
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return backend::ToolkitFailure::NoDisplay;
    }
    end_when_display_lost(gdk_display_get_default());
    gdk_set_program_class(config.identifier.c_str());
    // Each start opens its own window: no single-instance guard.
    native_.gtk_application = glib::GObjectPtr<GtkApplication>(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!native_.gtk_application) {
        return backend::ToolkitFailure::NoApplication;
    }
    return std::nullopt;
}

Result<void> GtkBackend::start_engine(const EngineSettings& settings) {
    webkit::start_engine(native_, settings);
    return {};
}

std::size_t GtkBackend::start_view(const backend::ViewDescription& view) {
    return webkit::start_view(native_, view);
}

int GtkBackend::run_loop(std::function<void()> ready) {
    auto* on_ready = new std::function<void()>(std::move(ready));
    g_signal_connect_data(
        native_.gtk_application.get(), "activate", G_CALLBACK(on_activate), on_ready,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        static_cast<GConnectFlags>(0));
    // The program reads no command-line argument of its own, so none is handed on.
    return g_application_run(G_APPLICATION(native_.gtk_application.get()), 0, nullptr);
}

void GtkBackend::install_menu(const MenuBar& bar, const AboutOptions& about) {
    install_menu_bar(native_.gtk_application.get(), bar, about);
}

void GtkBackend::open_window(std::size_t view_index, const WindowSettings& settings,
                             const IconImage& icon, std::span<const IconImage> larger_icons) {
    WebKitWebView* view = native_.views.at(view_index);
    GtkApplicationWindow* window =
        create_window(native_.gtk_application.get(), settings, icon, larger_icons, view);
    backend::modes::answer_close_requests(native_, view_index);
    install_window_actions(window, view);
    if (settings.visible) {
        gtk_widget_show_all(GTK_WIDGET(window));
    }
}

} // namespace gtk

Result<void> AppBuilder::run(AppContext context) && {
    auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
                                 std::move(program_));
    if (!app) {
        return app.error();
    }
    // Everything the event loop points into lives until the process ends: the loop returns only
    // for end_process, which leaves this frame standing. A start that fails lets it go.
    const std::unique_ptr<Application> running = std::move(app).value();
    gtk::GtkBackend backend(*running);
    auto status = backend::run_application(backend, *running);
    if (!status) {
        return status.error();
    }
    end_process(status.value());
}

} // namespace runtime
