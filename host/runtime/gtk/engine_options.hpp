#pragma once

#include "runtime/backend/backend.hpp"

#include <span>

namespace runtime::gtk {

// Gives the script engine of the web processes `options`, through the environment that WebKit
// hands on to them; nothing the program launches for the user inherits them (see
// runtime::user_environment). Call before WebKit starts its first process and before any other
// thread reads the environment. An option the user set stands as the user set it.
void set_engine_options(std::span<const backend::EngineOption> options);

} // namespace runtime::gtk
