#pragma once

#include "glib_ptr.hpp"
#include "runtime/backend/backend.hpp"
#include "sandbox.hpp"

#include <gtk/gtk.h>
#include <optional>
#include <vector>
#include <webkit2/webkit2.h>

namespace runtime::backend {

// What the GTK backend holds of the running application; lives until the process ends, since
// the event loop's callbacks point into it.
struct Native {
    const Application& app;
    std::optional<gtk::SandboxCheck> sandbox;
    gtk::GObjectPtr<GtkApplication> gtk_application;
    gtk::GObjectPtr<WebKitWebContext> web_context;
    // The views in the order they were started; each window takes over its view.
    std::vector<WebKitWebView*> views;
};

} // namespace runtime::backend
