#pragma once

#include "runtime/backend/thread_pool.hpp"
#include "webkit_api.h"

namespace runtime::webkit {

// For the end-to-end tests of the automation build only: the page's script message handler
// "hostState" answers, once every launch queued before the message has run, with what the host
// still holds: { replyRoutes, queuedTasks, heapInUse (bytes the allocator has handed out) }.
void install_automation_probe(WebKitUserContentManager* content, ThreadPool& workers);

} // namespace runtime::webkit
