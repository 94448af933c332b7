#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// The web process sandbox of a WebKit engine on Linux (WebKitGTK, with GTK 3 or GTK 4), decided
// by the core from facts a backend gathers (the environment, which sockets exist, how a try of
// bwrap came out) and carried out by the backend, as backend.hpp's prepare_process,
// start_toolkit and start_engine say. WebKit ends the whole program when its sandbox cannot
// start, so each case below keeps the sandbox where it can start and otherwise runs the page
// without it, saying why. A backend whose engine sandboxes its web process by other means (the
// system's, on macOS) calls none of this.

// WebKitGTK starts its sandboxed processes through these programs, at these fixed paths, which
// are compiled into it: the try of bwrap runs the same program, and a missing one is reported
// by its path.
inline constexpr std::string_view bwrap_program = "/usr/bin/bwrap";
inline constexpr std::string_view dbus_proxy_program = "/usr/bin/xdg-dbus-proxy";

// How long the start waits for bwrap's answer. bwrap answers in milliseconds; one that has not
// answered by then is taken to hang, and so would the web process it started. The time counts
// from when the start begins to wait, not from when bwrap was started: bwrap runs while the
// toolkit starts, and a toolkit slow to start (a slow display, a slow accessibility bus, a
// loaded machine that slows bwrap as well) must not be counted against it. A hanging bwrap thus
// costs the start this long at most after the toolkit is up.
inline constexpr std::chrono::seconds sandbox_check_time_limit{5};

// How the try of bwrap came out.
struct SandboxProbe {
    enum class Outcome {
        // It ran and ended; `succeeded` says whether with status 0, `said` is its standard error.
        Ended,
        // It was still running when the time was up, and has been killed.
        TimedOut,
        // It started but could not be waited for; `said` says why.
        CannotWait,
        // It could not be started; `said` says why.
        CannotStart,
        // `said` names the program of the two above that is missing or cannot be run.
        NotInstalled,
    };
    Outcome outcome = Outcome::Ended;
    bool succeeded = false;
    std::string said;
};

struct SandboxDecision {
    bool sandboxed = false;
    // The line for standard error (through report(), which escapes what it quotes), empty when
    // there is nothing to say.
    std::string report;
};

// The page keeps its sandbox only where bwrap ran and succeeded; otherwise it runs without it,
// and one line says why, in bwrap's own words where it gave any.
[[nodiscard]] SandboxDecision decide_sandbox(const SandboxProbe& probe);

struct AccessibilityBusDecision {
    enum class Action {
        // The address stays as it is (or unset).
        Keep,
        // The address becomes `address`.
        Replace,
        // The address goes, and the bus is then looked up as if none were named.
        Drop,
    };
    Action action = Action::Keep;
    std::string address;
    // The line for standard error (through report(), which escapes what it quotes), empty when
    // there is nothing to say.
    std::string report;
};

// The path whose folder WebKitGTK (2.50, directoryContainingDBusSocket) binds into the sandbox
// of its D-Bus proxy for an accessibility bus address, which then fails to start when that
// folder does not exist: for an address that begins with "unix:", the text after the first
// "path=" anywhere in it (in any entry, after any key that ends so), up to a "," or the end, as
// it stands, escapes and all; for any other address, none.
[[nodiscard]] std::optional<std::string_view> sandbox_bound_bus_path(std::string_view address);

// What to do with the accessibility bus address (AT_SPI_BUS_ADDRESS, `address` nothing when it
// is unset). WebKit reads it as sandbox_bound_bus_path does; the assistive side reads the same
// variable with libdbus, trying its entries in turn. So the address is read as libdbus reads it and
// the first entry through which it could reach a bus decides: a socket that exists (`is_socket`
// says which paths hold one) is named by its plain path alone; an entry that names a bus another
// way (an abstract socket, TCP) keeps the entries of that kind, less those in which WebKit would
// find a path to bind. Sockets that are gone and entries a client cannot connect through are
// skipped. When nothing is left, or libdbus could not read the address at all, it is dropped.
[[nodiscard]] AccessibilityBusDecision
decide_accessibility_bus(std::optional<std::string_view> address,
                         const std::function<bool(const std::string& path)>& is_socket);

} // namespace runtime
