/*
 * Runs a closure once in the default main context, from a heap copy that the destroy callback
 * frees.
 */
#include "main_thread.hpp"

#include <glib.h>

namespace runtime::glib {

void post_to_main_thread(std::function<void()> task) {
    using Task = std::function<void()>;
    // A caller that already owns that context has the task run before this call returns.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        },
        new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

} // namespace runtime::glib
