#include "gtk/automation_probe.hpp"
#include "native.hpp"
#include "toolkit.hpp"
#include "webkit_ptr.hpp"

namespace runtime::backend::modes {

namespace {

// The driver's session takes the program's first view rather than a view of its own, so the
// tests drive the page as the program shows it. Its data stays where the engine keeps an
// automated view's: WebKitGTK 4.1 in the program's own folders, across starts; WebKitGTK 6.0 in
// the automation session's ephemeral store, whatever store the view was made with, for the run
// only.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    const auto& native = *static_cast<const Native*>(data);
    return native.views.empty() ? nullptr : native.views.front();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    const auto& package = static_cast<const Native*>(data)->app.context.package;
    const webkit::ApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), package.name.c_str());
    webkit_application_info_set_version(info.get(), static_cast<guint64>(package.version.major),
                                        static_cast<guint64>(package.version.minor),
                                        static_cast<guint64>(package.version.patch));
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

void on_view_close(WebKitWebView* view, gpointer) {
    if (GtkWindow* window = toolkit::window_of(GTK_WIDGET(view))) {
        gtk_window_close(window);
    }
}

} // namespace

bool views_controlled_by_automation() {
    return true;
}

// `native` lives until the process ends, like the web context that calls back into it.
void allow_automation(Native& native, const Application&) {
    webkit_web_context_set_automation_allowed(native.web_context.get(), TRUE);
    g_signal_connect(native.web_context.get(), "automation-started",
                     G_CALLBACK(on_automation_started), &native);
}

void probe_host_state(Native& native, std::size_t view_index) {
    webkit::install_automation_probe(
        webkit_web_view_get_user_content_manager(native.views.at(view_index)), *native.app.workers);
}

void answer_close_requests(Native& native, std::size_t view_index) {
    g_signal_connect(native.views.at(view_index), "close", G_CALLBACK(on_view_close), nullptr);
}

} // namespace runtime::backend::modes
