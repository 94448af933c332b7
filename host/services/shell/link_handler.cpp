#include "shell/link_handler.hpp"

#include "runtime/command_name.hpp"
#include "runtime/script_json.hpp"
#include "shell/open_address.hpp"

#include <nlohmann/json.hpp>

namespace services::shell {

std::string link_handler_script() {
    nlohmann::json schemes = nlohmann::json::array();
    for (const std::string_view scheme : link_schemes) {
        schemes.emplace_back(scheme);
    }
    const std::string command = runtime::service_command_name(service_name, open_command_name);
    // The click is traced to the nearest link only: a link nested in another is its own link.
    // The call is not awaited; a refusal has nothing to show.
    return "const schemes = " + runtime::script_json(schemes) +
           ";\nconst openCommand = " + runtime::script_json(command) + ";\n" + R"js(
function openLinks() {
  const body = document.body;
  if (!body) {
    return;
  }
  body.addEventListener('click', function (event) {
    let element = event.target instanceof Element ? event.target : null;
    while (element !== null && element.tagName.toLowerCase() !== 'a') {
      element = element.parentElement;
    }
    if (element === null) {
      return;
    }
    const href = element.href;
    if (typeof href === 'string' && href !== '' && element.target === '_blank' &&
        schemes.some(function (scheme) { return href.startsWith(scheme); })) {
      window.__HOST_INTERNALS__.invoke(openCommand, { path: href });
      event.preventDefault();
    }
  });
}
if (document.readyState === 'interactive' || document.readyState === 'complete') {
  openLinks();
} else {
  window.addEventListener('DOMContentLoaded', openLinks, true);
}
)js";
}

} // namespace services::shell
