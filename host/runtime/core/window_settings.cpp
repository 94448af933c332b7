/*
 * Words the message about a window setting the toolkit leaves to the window manager, and hands
 * that text to end_with_fatal_error.
 */
#include "runtime/backend/backend.hpp"
#include "runtime/report.hpp"

namespace runtime::backend {

std::string window_setting_message(const WindowSettings& window, WindowSetting setting) {
    const char* asks = "";
    // Each phrase completes the sentence after "asks": for SkipTaskbar, window "main" asks to be
    // left off the task bar, which this toolkit leaves to the window manager.
    switch (setting) {
    case WindowSetting::AlwaysOnTop:
        asks = "to be kept above the other windows";
        break;
    case WindowSetting::SkipTaskbar:
        asks = "to be left off the task bar";
        break;
    case WindowSetting::NotFocusable:
        asks = "never to take the keyboard focus";
        break;
    }
    return "window \"" + window.label + "\" asks " + asks +
           ", which this toolkit leaves to the window manager";
}

void window_setting_not_carried_out(const WindowSettings& window, WindowSetting setting) {
    end_with_fatal_error(window_setting_message(window, setting));
}

} // namespace runtime::backend
