#pragma once

#include "runtime/permissions.hpp"
#include "runtime/result.hpp"

#include <memory>

namespace app_lib {

// What each service offers: one manifest per service key, an "allow-" and a "deny-" rule per
// command, and the default group of each.
[[nodiscard]] runtime::PermissionCatalogue permission_catalogue();

// The one capability: local pages of the window "main" get the core defaults and opening
// addresses.
[[nodiscard]] runtime::Capability main_capability();

// The catalogue together with the grant table the capability resolves to.
[[nodiscard]] runtime::Result<std::unique_ptr<runtime::PermissionAuthority>>
build_permission_authority();

} // namespace app_lib
