#include "shell/shell_service.hpp"

namespace services::shell {

// HOST_OPENER is defined for this file alone, by the library that compiles it, so that choosing
// another opener recompiles this file and nothing else.
std::string opener_program() {
    return HOST_OPENER;
}

} // namespace services::shell
