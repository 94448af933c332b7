#include "build_mode.hpp"

namespace runtime::gtk {

// Only the bench build reports its first frame and ends by itself.
void watch_first_frame(GtkApplication*, WebKitWebView*) {}

} // namespace runtime::gtk
