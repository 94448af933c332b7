#pragma once

#include "native.hpp"

namespace runtime::webkit {

// The duties of backend::Backend that are the web engine's, the same under either toolkit; each
// backend's call of the same name hands over to these.

// Sets the engine's options where its web processes read them (the program's environment, which
// they inherit), settles the accessibility bus's address, and starts the try of the web process
// sandbox, which runs while the toolkit starts. An engine that takes the sandbox's choice from
// the environment only (runtime_sandbox_set_by_environment) waits for the try here instead and
// carries the choice out, while no other thread reads the environment.
void prepare_process(backend::Native& native, const backend::ProcessPreparation& preparation);

// The data store in `settings.folders`, the web context with the page's language, the cache
// model, the page scheme and the sandbox as the try came out; then the build mode's automation.
void start_engine(backend::Native& native, const EngineSettings& settings);

// The view for `view` (web_view.hpp), the build modes' handlers, the watch of its web process,
// and its first load. Returns its index among the native views.
std::size_t start_view(backend::Native& native, const backend::ViewDescription& view);

} // namespace runtime::webkit
