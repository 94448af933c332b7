#include "automation_probe.hpp"

#include "glib/glib_ptr.hpp"
#include "glib/main_thread.hpp"
#include "runtime/backend/page_messages.hpp"

#include <malloc.h>
#include <nlohmann/json.hpp>
#include <string>

namespace runtime::webkit {

namespace {

std::string host_state(const ThreadPool& workers) {
    const struct mallinfo2 heap = ::mallinfo2();
    return nlohmann::json{{"replyRoutes", live_reply_routes()},
                          {"queuedTasks", workers.unfinished()},
                          {"heapInUse", heap.uordblks + heap.hblkhd}}
        .dump();
}

// Page messages reach the host in order, so every call and navigation the page sent before has
// been judged here, and its launch queued. The answer waits for the workers to drain, then for
// the replies they posted to the main thread, which run before it.
gboolean on_probe(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                  gpointer data) {
    auto& workers = *static_cast<ThreadPool*>(data);
    // Plain references, not owning handles: they pass through a worker thread, and must be let
    // go of on the main thread, where the task ends.
    webkit_script_message_reply_ref(reply);
    auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
    workers.when_drained([&workers, reply, context] {
        glib::post_to_main_thread([&workers, reply, context] {
            const glib::GObjectPtr<JSCValue> state(
                jsc_value_new_from_json(context, host_state(workers).c_str()));
            webkit_script_message_reply_return_value(reply, state.get());
            g_object_unref(context);
            webkit_script_message_reply_unref(reply);
        });
    });
    return TRUE;
}

} // namespace

void install_automation_probe(WebKitUserContentManager* content, ThreadPool& workers) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "hostState",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::hostState", G_CALLBACK(on_probe),
                     &workers);
}

} // namespace runtime::webkit
