/*
 * Takes the start from the settings for reports through building the context to running the window
 * shell, and turns a failed run into a fatal error.
 */
#include "lib/run.hpp"

#include "lib/config.hpp"
#include "lib/context.hpp"
#include "lib/page_assets.hpp"
#include "runtime/builder.hpp"
#include "runtime/report.hpp"
#include "shell/shell_service.hpp"

namespace app_lib {

void run() {
    // First of all, so that every line from here on carries the program's name.
    const runtime::ProgramSettings program = build_program_settings();
    runtime::use_for_reports(program);

    runtime::AppBuilder builder;
    builder.add_service(services::shell::make_service());
    builder.setup([] { return runtime::Result<void>{}; });
    builder.program(program);

    auto context = build_context_on_thread(
        build_context, std::make_unique<runtime::AssetTable>(page_asset_table()));

    // The builder is run as an rvalue and takes over the context, so neither may be used after
    // this call.
    auto result = std::move(builder).run(std::move(context));
    if (!result) {
        runtime::end_with_fatal_error("error while running the application: " +
                                      result.error().message);
    }
}

} // namespace app_lib
