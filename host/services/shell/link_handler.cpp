#include "shell/link_handler.hpp"

namespace services::shell {

std::string link_handler_script() {
    // The click is traced to the nearest link only: a link nested in another is its own link.
    // The call is not awaited; a refusal has nothing to show.
    return R"js(
const schemes = ['http://', 'https://', 'mailto:', 'tel:'];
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
      window.__HOST_INTERNALS__.invoke('plugin:shell|open', { path: href });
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
