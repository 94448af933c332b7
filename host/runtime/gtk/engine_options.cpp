/*
 * Passes each option, in the order given, to set_program_variable, with name and value as strings
 * of their own.
 */
#include "engine_options.hpp"

#include "runtime/program_environment.hpp"

#include <string>

namespace runtime::gtk {

void set_engine_options(std::span<const backend::EngineOption> options) {
    for (const backend::EngineOption& option : options) {
        set_program_variable(std::string(option.name), std::string(option.value));
    }
}

} // namespace runtime::gtk
