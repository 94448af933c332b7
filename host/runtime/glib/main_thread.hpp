#pragma once

#include <functional>

namespace runtime::glib {

// Runs `task` on the thread of the default main context (the UI thread), from any thread.
void post_to_main_thread(std::function<void()> task);

} // namespace runtime::glib
