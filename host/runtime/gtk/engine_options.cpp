#include "engine_options.hpp"

#include "runtime/backend/engine_options.h"
#include "runtime/program_environment.hpp"

namespace runtime::gtk {

void set_engine_options() {
    for (const auto& [name, value] : engine_options) {
        set_program_variable(name, value);
    }
}

} // namespace runtime::gtk
