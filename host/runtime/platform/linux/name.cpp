/*
 * Names this platform as a view of a string literal, valid for the whole run.
 */
#include "platform.hpp"

namespace runtime::platform {

std::string_view name() {
    return "linux";
}

} // namespace runtime::platform
