#pragma once

#include <string>

namespace services::shell {

// The page script that sends links meant for a new browsing context (target "_blank") with a
// web, mail or phone address to the default handler instead of a new web view.
[[nodiscard]] std::string link_handler_script();

} // namespace services::shell
