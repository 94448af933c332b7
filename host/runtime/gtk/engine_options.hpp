#pragma once

namespace runtime::gtk {

// Gives the script engine of the web processes the program's options, through the environment
// that WebKit hands on to them; nothing the program launches for the user inherits them (see
// runtime::user_environment). Call before WebKit starts its first process and before any other
// thread reads the environment. An option the user set stands as the user set it. The options,
// and why: runtime/backend/engine_options.h.
void set_engine_options();

} // namespace runtime::gtk
