#include "backend.hpp"

#include "engine.hpp"
#include "glib/fatal_log.hpp"
#include "menu_bar.hpp"
#include "runtime/builder.hpp"
#include "runtime/report.hpp"

#include <utility>

namespace runtime {

namespace webkit {

EngineFolders WebKitBackend::user_folders() {
    return {g_get_user_data_dir(), g_get_user_cache_dir()};
}

void WebKitBackend::prepare_process(const backend::ProcessPreparation& preparation) {
    webkit::prepare_process(native_, preparation);
    prepare_toolkit(preparation);
}

std::optional<backend::ToolkitFailure> WebKitBackend::start_toolkit(const AppConfig& config) {
    // GLib creates no application under an identifier it refuses. The build checks the setting;
    // this keeps a context from elsewhere from ending in GLib's warnings with no window.
    if (g_application_id_is_valid(config.identifier.c_str()) == FALSE) {
        return backend::ToolkitFailure::IdentifierRefused;
    }
    glib::end_on_fatal_library_messages();
    // Docks and task switchers match the window to its desktop entry by these names, which the
    // display connection takes over when it opens.
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    if (!open_display(config)) {
        return backend::ToolkitFailure::NoDisplay;
    }
    // Each start opens its own window: no single-instance guard.
    native_.gtk_application = glib::GObjectPtr<GtkApplication>(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!native_.gtk_application) {
        return backend::ToolkitFailure::NoApplication;
    }
    return std::nullopt;
}

Result<void> WebKitBackend::start_engine(const EngineSettings& settings) {
    folders_ = settings.folders;
    webkit::start_engine(native_, settings);
    return {};
}

std::size_t WebKitBackend::start_view(const backend::ViewDescription& view) {
    return webkit::start_view(native_, view);
}

int WebKitBackend::run_loop(std::function<void()> ready) {
    ready_ = std::move(ready);
    // Once, whatever activates the application again.
    g_signal_connect(
        native_.gtk_application.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
            if (auto ready = std::exchange(static_cast<WebKitBackend*>(data)->ready_, nullptr)) {
                ready();
            }
        }),
        this);
    // The program reads no command-line argument of its own, so none is handed on.
    return g_application_run(G_APPLICATION(native_.gtk_application.get()), 0, nullptr);
}

void WebKitBackend::install_menu(const MenuBar& bar, const AboutOptions& about) {
    install_menu_bar(native_.gtk_application.get(), bar, about);
}

} // namespace webkit

Result<void> AppBuilder::run(AppContext context) && {
    auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
                                 std::move(program_));
    if (!app) {
        return app.error();
    }
    // Everything the event loop points into lives until the process ends: the loop returns only
    // for end_process, which leaves this frame standing. A start that fails lets it go.
    const std::unique_ptr<Application> running = std::move(app).value();
    webkit::WebKitBackend backend(*running);
    auto status = backend::run_application(backend, *running);
    if (!status) {
        return status.error();
    }
    end_process(status.value());
}

} // namespace runtime
