#pragma once

#include "glib/glib_ptr.hpp"
#include "glib/sandbox.hpp"
#include "runtime/backend/backend.hpp"

#include <gtk/gtk.h>
#include <optional>
#include <vector>
#include <webkit2/webkit2.h>

namespace runtime::backend {

// What the GTK backend holds of the running application; lives until the process ends, since
// the event loop's callbacks point into it.
struct Native {
    const Application& app;
    std::optional<glib::SandboxCheck> sandbox;
    glib::GObjectPtr<GtkApplication> gtk_application;
    glib::GObjectPtr<WebKitWebContext> web_context;
    // The views in the order they were started; each window takes over its view.
    std::vector<WebKitWebView*> views;
};

} // namespace runtime::backend
