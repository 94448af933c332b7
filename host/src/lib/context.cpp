/*
 * Gathers the application's configuration, assets, package facts, permissions and icons into one
 * AppContext, on a separate thread with a fixed stack size. The calling thread waits, so a
 * ContextJob on its stack can carry the builder and assets in and the context out without a lock.
 * The first failing step ends build_context; the waiting thread then finds no context and ends the
 * process.
 */
#include "lib/context.hpp"

#include "lib/config.hpp"
#include "lib/permission_catalogue.hpp"
#include "lib/window_icon.hpp"
#include "runtime/report.hpp"
#include "runtime/thread_name.hpp"

#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>

namespace app_lib {

runtime::Result<runtime::AppContext> build_context(std::unique_ptr<runtime::AssetTable> assets) {
    auto config = build_config();
    if (!config) {
        return config.error();
    }
    runtime::AppContext context;
    context.config = std::move(config.value());
    context.assets = std::move(assets);

    // Reads the product name from context.config, so the configuration has to be moved into place
    // first.
    auto package = build_package_facts(context.config);
    if (!package) {
        return package.error();
    }
    context.package = std::move(package.value());

    auto authority = build_permission_authority();
    if (!authority) {
        return authority.error();
    }
    context.authority = std::move(authority.value());

    context.default_window_icon = default_window_icon();
    context.larger_window_icons = {large_window_icon()};
    context.app_icon = std::nullopt;
    context.global_scripts = std::nullopt;
    return context;
}

namespace {

struct ContextJob {
    // Only a reference: the builder must outlive the thread, which the join guarantees.
    const ContextBuilder& builder;
    std::unique_ptr<runtime::AssetTable> assets;
    std::optional<runtime::AppContext> context;
};

void* build_on_thread(void* argument) {
    auto& job = *static_cast<ContextJob*>(argument);
    runtime::name_this_thread(context_thread_name);
    auto context = job.builder(std::move(job.assets));
    if (context) {
        job.context = std::move(context.value());
    } else {
        // Reported here, on its own thread; the main thread then ends the start.
        runtime::report_fatal_error(context.error().message);
    }
    return nullptr;
}

} // namespace

runtime::AppContext build_context_on_thread(const ContextBuilder& builder,
                                            std::unique_ptr<runtime::AssetTable> assets) {
    ContextJob job{builder, std::move(assets), std::nullopt};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_thread_stack_size);
    pthread_t thread;
    int status = pthread_create(&thread, &attributes, build_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (status != 0) {
        // pthread_create returns its error number instead of setting errno, so the text comes from
        // status.
        runtime::end_with_fatal_error(std::string("unable to create thread with 8MiB stack: ") +
                                      std::strerror(status));
    }
    // The job lives in this stack frame, so returning before the join would leave the thread
    // writing to a dead object.
    pthread_join(thread, nullptr);

    if (!job.context) {
        runtime::report("creating the generated application context failed with a fatal error");
        runtime::end_with_fatal_status();
    }
    return std::move(*job.context);
}

} // namespace app_lib
