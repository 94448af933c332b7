#pragma once

#include "runtime/context.hpp"
#include "runtime/result.hpp"

#include <functional>
#include <memory>

namespace app_lib {

// The name of the short-lived thread that builds the context.
inline constexpr const char* context_thread_name = "gen-app-context";
inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;

using ContextBuilder =
    std::function<runtime::Result<runtime::AppContext>(std::unique_ptr<runtime::AssetTable>)>;

// Builds the AppContext in order: configuration, assets, package facts, permissions, icons.
[[nodiscard]] runtime::Result<runtime::AppContext>
build_context(std::unique_ptr<runtime::AssetTable> assets);

// Runs `builder` on the context thread (8 MiB stack) and waits for it. A failure is reported
// on standard error and ends the process with the fatal exit status; no window is ever shown.
[[nodiscard]] runtime::AppContext
build_context_on_thread(const ContextBuilder& builder, std::unique_ptr<runtime::AssetTable> assets);

} // namespace app_lib
