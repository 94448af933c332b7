#pragma once

#include "glib_ptr.hpp"
#include "runtime/backend/sandbox_policy.hpp"

#include <chrono>
#include <gio/gio.h>
#include <variant>

namespace runtime::glib {

// Whether WebKit's web process sandbox can start here. WebKit starts it through bwrap and
// ends the whole program when that fails, so bwrap is first tried with the namespaces the
// sandbox needs. The try runs while the program starts, and costs the start nothing.
class SandboxCheck {
  public:
    // Starts the try and returns at once.
    [[nodiscard]] static SandboxCheck start();
    // Starts `command` (a program and its arguments, null-terminated) as the try, with no
    // question whether the sandbox's programs are installed: for tests of the waiting.
    [[nodiscard]] static SandboxCheck start_command(const char* const* command);

    // Waits for the try, for `limit` (the core's time limit) at most from now (a bwrap that
    // hangs would hang the web process too), and carries out the core's decision: when the
    // sandbox cannot start, says so and why on standard error, in one line, and the page then
    // runs without it.
    [[nodiscard]] bool usable(std::chrono::milliseconds limit = sandbox_check_time_limit);

  private:
    using State = std::variant<GObjectPtr<GSubprocess>, SandboxProbe>;
    explicit SandboxCheck(State state) : state_(std::move(state)) {}

    // The try while it may still run, then how it came out.
    State state_;
};

// Carries out the core's decision on the accessibility bus address (AT_SPI_BUS_ADDRESS), given
// which of the sockets it names exist: keeps, replaces or drops it, before the toolkit reads it,
// and reports why when it drops it.
void settle_accessibility_bus_address();

} // namespace runtime::glib
