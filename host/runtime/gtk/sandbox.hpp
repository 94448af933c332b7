#pragma once

#include "glib_ptr.hpp"

#include <chrono>
#include <gio/gio.h>
#include <string>

namespace runtime::gtk {

// Whether WebKit's web process sandbox can start here. WebKit starts it through bwrap and
// ends the whole program when that fails, so bwrap is first tried with the namespaces the
// sandbox needs. The try runs while the program starts, and costs the start nothing.
class SandboxCheck {
  public:
    // Starts the try and returns at once.
    [[nodiscard]] static SandboxCheck start();

    // Waits for the try, a few seconds at most from its start: a bwrap that hangs would hang
    // the web process too. When the sandbox cannot start, or bwrap has not answered by then,
    // says so and why on standard error, in one line, and the page then runs without it.
    [[nodiscard]] bool usable();

  private:
    std::string reason_;
    GObjectPtr<GSubprocess> probe_;
    std::chrono::steady_clock::time_point deadline_;
};

// An accessibility bus address (AT_SPI_BUS_ADDRESS) whose socket is gone makes WebKit's
// sandbox fail to start, as it binds the socket's folder into it; such an address is dropped,
// with one line on standard error, and the bus is then looked up as if none were named. The
// address is read as D-Bus reads it: dropped when every socket it lists is gone or D-Bus
// cannot read it at all; replaced by the plain path of the bus D-Bus would reach when it is a
// list or escaped, which WebKit would misread; left alone when it names a bus in another way.
void forget_gone_accessibility_bus();

} // namespace runtime::gtk
