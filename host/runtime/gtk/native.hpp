#pragma once

#include "glib/glib_ptr.hpp"
#include "glib/sandbox.hpp"
#include "runtime/backend/backend.hpp"
#include "webkit_api.h"

#include <gtk/gtk.h>
#include <optional>
#include <vector>

namespace runtime::backend {

// What a backend on GTK and WebKitGTK holds of the running application, whichever generation
// of either; lives until the process ends, since the event loop's callbacks point into it.
struct Native {
    const Application& app;
    std::optional<glib::SandboxCheck> sandbox;
    glib::GObjectPtr<GtkApplication> gtk_application;
    // The persistent website data and cache every view of the program shares.
    glib::GObjectPtr<RuntimeDataStore> data_store;
    glib::GObjectPtr<WebKitWebContext> web_context;
    // The views in the order they were started, each held until the process ends; each window
    // takes its view in.
    std::vector<WebKitWebView*> views;
};

} // namespace runtime::backend
