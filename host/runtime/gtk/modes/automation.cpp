#include "automation_probe.hpp"
#include "build_mode.hpp"
#include "glib_ptr.hpp"

#include <utility>

namespace runtime::gtk {

namespace {

// Lives until the process ends, like the web context that calls back into it.
struct AutomationTarget {
    const PackageFacts& package;
    std::function<WebKitWebView*()> main_view;
};

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AutomationTarget*>(data)->main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    const auto& target = *static_cast<AutomationTarget*>(data);
    const ApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), target.package.name.c_str());
    const auto& version = target.package.version;
    webkit_application_info_set_version(info.get(), static_cast<guint64>(version.major),
                                        static_cast<guint64>(version.minor),
                                        static_cast<guint64>(version.patch));
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

void on_view_close(WebKitWebView* view, gpointer) {
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top)) {
        gtk_window_close(GTK_WINDOW(top));
    }
}

} // namespace

void allow_automation(WebKitWebContext* context, const PackageFacts& package,
                      std::function<WebKitWebView*()> main_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    auto* target = new AutomationTarget{package, std::move(main_view)};
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

void probe_host_state(WebKitWebView* view, ThreadPool& workers) {
    install_automation_probe(webkit_web_view_get_user_content_manager(view), workers);
}

bool views_controlled_by_automation() {
    return true;
}

void answer_close_requests(WebKitWebView* view) {
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
}

} // namespace runtime::gtk
