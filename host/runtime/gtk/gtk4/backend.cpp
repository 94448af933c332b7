#include "gtk/backend.hpp"

#include "gtk/display_watch.hpp"
#include "runtime/program_environment.hpp"
#include "window.hpp"

namespace runtime::webkit {

void WebKitBackend::prepare_toolkit(const backend::ProcessPreparation& preparation) {
    // GTK 4 composites with its GL renderer by default, on machines without a GPU through
    // software GL: 178 MiB in the program's process at 8 s rather than 72 MiB with cairo.
    if (!preparation.gpu_compositing) {
        set_program_variable("GSK_RENDERER", "cairo");
    }
}

bool WebKitBackend::open_display(const AppConfig&) {
    // Sets the process locale from the environment, and opens the display.
    if (gtk_init_check() == FALSE) {
        return false;
    }
    gtk::end_when_display_lost(gdk_display_get_default());
    return true;
}

void WebKitBackend::open_window(std::size_t view_index, const WindowSettings& settings,
                                const IconImage& icon, std::span<const IconImage> larger_icons) {
    gtk4::open_page_window(native_, view_index, settings, icon, larger_icons, folders_);
    backend::modes::answer_close_requests(native_, view_index);
}

} // namespace runtime::webkit
