#pragma once

#include "runtime/result.hpp"

#include <string>
#include <vector>

namespace services::shell {

// Starts `program` (an absolute path, never looked up and never run through a shell) with
// `args` as its arguments, detached from this process: in a session of its own, with its
// standard streams on the null device, none of our other descriptors, and the user's
// environment without what the program set for itself (runtime::user_environment). Returns once the
// program has started or failed to start (the error text is the system's reason, such as
// "No such file or directory"); it never waits for the program itself.
[[nodiscard]] runtime::Result<void> launch_detached(const std::string& program,
                                                    const std::vector<std::string>& args);

} // namespace services::shell
