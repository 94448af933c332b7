#include "gtk4_backend.hpp"

#include "display_watch.hpp"
#include "engine.hpp"
#include "glib/fatal_log.hpp"
#include "menu_bar.hpp"
#include "runtime/program_environment.hpp"
#include "runtime/report.hpp"
#include "window.hpp"

#include <utility>

namespace runtime::gtk4 {

EngineFolders Gtk4Backend::user_folders() {
    return {g_get_user_data_dir(), g_get_user_cache_dir()};
}

void Gtk4Backend::prepare_process(const backend::ProcessPreparation& preparation) {
    webkit::prepare_process(native_, preparation);
    // GTK 4 composites with its GL renderer by default, on machines without a GPU through
    // software GL: 178 MiB in the program's process at 8 s rather than 72 MiB with cairo.
    if (!preparation.gpu_compositing) {
        set_program_variable("GSK_RENDERER", "cairo");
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
    end_when_display_lost(gdk_display_get_default());
    // Each start is a program of its own: no single-instance guard.
    native_.gtk_application = glib::GObjectPtr<GtkApplication>(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    if (!native_.gtk_application) {
        return backend::ToolkitFailure::NoApplication;
    }
    return std::nullopt;
}

Result<void> Gtk4Backend::start_engine(const EngineSettings& settings) {
    folders_ = settings.folders;
    webkit::start_engine(native_, settings);
    return {};
}

std::size_t Gtk4Backend::start_view(const backend::ViewDescription& view) {
    return webkit::start_view(native_, view);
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
    install_menu_bar(native_.gtk_application.get(), bar, about);
}

void Gtk4Backend::open_window(std::size_t view_index, const WindowSettings& settings,
                              const IconImage& icon, std::span<const IconImage> larger_icons) {
    open_page_window(native_, view_index, settings, icon, larger_icons, folders_);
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
