#include "lib/run.hpp"

#include "lib/config.hpp"
#include "lib/context.hpp"
#include "lib/fatal.hpp"
#include "lib/page_assets.hpp"
#include "runtime/builder.hpp"
#include "shell/shell_service.hpp"

namespace app_lib {

void run() {
    runtime::AppBuilder builder;
    builder.add_service(services::shell::make_service());
    builder.setup([] { return runtime::Result<void>{}; });
    builder.program(build_program_settings());

    auto context = build_context_on_thread(
        build_context, std::make_unique<runtime::AssetTable>(page_asset_table()));

    auto result = std::move(builder).run(std::move(context));
    if (!result) {
        fail("main", "error while running the application: " + result.error().message);
    }
}

} // namespace app_lib
