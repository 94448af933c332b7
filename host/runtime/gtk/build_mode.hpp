#pragma once

#include "runtime/package.hpp"
#include "runtime/thread_pool.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace runtime::gtk {

// The hooks of the special builds. Each build links one file per mode, chosen by CMake: the
// mode's own (modes/automation.cpp, modes/bench.cpp) or its empty twin (modes/no_*.cpp), so the
// release path reads straight through.

// Lets WebKitWebDriver drive the program: automation on the web context, which hands the driver
// the view `main_view` returns. Nothing in other builds.
void allow_automation(WebKitWebContext* context, const PackageFacts& package,
                      std::function<WebKitWebView*()> main_view);

// Lets the end-to-end tests ask the view's host what it still holds once the workers have
// drained (modes/automation_probe.hpp). Nothing in other builds.
void probe_host_state(WebKitWebView* view, ThreadPool& workers);

// Whether the views are made for a driver ("is-controlled-by-automation").
[[nodiscard]] bool views_controlled_by_automation();

// Closes the window around `view` when its page asks to be closed (window.close()), the only way
// WebDriver's "Close Window" reaches the program. Other builds leave such requests unanswered.
void answer_close_requests(WebKitWebView* view);

// Reports the page's first frame on standard output, then ends the application after the
// configured linger time, for the benchmarks. Nothing in other builds.
void watch_first_frame(GtkApplication* application, WebKitWebView* view);

} // namespace runtime::gtk
