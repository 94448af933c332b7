/*
 * Tries out bwrap and settles the accessibility bus address, each time gathering facts here,
 * leaving the choice to a decide function and then acting on it. A SandboxCheck holds in state_
 * either the running try or its result: start and start_command fill it without waiting, and
 * usable turns a running try into a result before asking decide_sandbox. The bus address takes a
 * shorter path, from the environment through decide_accessibility_bus and back into the
 * environment.
 */
#include "sandbox.hpp"

#include "process_wait.hpp"
#include "runtime/report.hpp"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::glib {

SandboxCheck SandboxCheck::start() {
    // A named string, since `command` below keeps a pointer into it until start_command has
    // spawned the program.
    const std::string bwrap(bwrap_program);
    // Stops at the first program that is missing or not executable, so the result names bwrap when
    // both are absent. No process is started then, and usable has nothing to wait for.
    for (const std::string_view program : {bwrap_program, dbus_proxy_program}) {
        if (::access(std::string(program).c_str(), X_OK) != 0) {
            return SandboxCheck(
                SandboxProbe{SandboxProbe::Outcome::NotInstalled, false, std::string(program)});
        }
    }
    // The namespaces the web process's sandbox is made of, and mounts like its own: selected
    // system folders rather than the whole root, since bwrap would then have to remount every
    // mount of the system, and one it may not remount would fail the check while the real
    // sandbox works. A system that forbids unprivileged user namespaces to bwrap, or a
    // container without them, fails here.
    const char* const command[] = {bwrap.c_str(),
                                   "--unshare-user-try",
                                   "--unshare-pid",
                                   "--unshare-net",
                                   "--unshare-ipc",
                                   "--unshare-uts",
                                   "--unshare-cgroup-try",
                                   "--die-with-parent",
                                   "--new-session",
                                   "--ro-bind",
                                   "/usr",
                                   "/usr",
                                   "--ro-bind-try",
                                   "/lib",
                                   "/lib",
                                   "--ro-bind-try",
                                   "/lib64",
                                   "/lib64",
                                   "--ro-bind-try",
                                   "/bin",
                                   "/bin",
                                   "--ro-bind-try",
                                   "/etc",
                                   "/etc",
                                   "--proc",
                                   "/proc",
                                   "--dev",
                                   "/dev",
                                   "--tmpfs",
                                   "/tmp",
                                   "--",
                                   "/usr/bin/true",
                                   nullptr};
    return start_command(command);
}

SandboxCheck SandboxCheck::start_command(const char* const* command) {
    GError* raw_error = nullptr;
    // Standard output is discarded, while standard error goes to a pipe, so that what bwrap
    // complains of can end up in the result.
    GObjectPtr<GSubprocess> probe(
        g_subprocess_newv(command,
                          static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                        G_SUBPROCESS_FLAGS_STDERR_PIPE),
                          &raw_error));
    // `error` takes over raw_error and frees it at the end of the if, but the test is on `probe`:
    // a null process means the spawn itself failed.
    if (const GErrorPtr error(raw_error); !probe) {
        return SandboxCheck(SandboxProbe{SandboxProbe::Outcome::CannotStart, false,
                                         error ? error.get()->message : ""});
    }
    return SandboxCheck(std::move(probe));
}

bool SandboxCheck::usable(std::chrono::milliseconds limit) {
    // Only the first call waits. Later calls find the stored result, decide on it again and repeat
    // any report.
    if (const auto* probe = std::get_if<GObjectPtr<GSubprocess>>(&state_)) {
        // From now, not from the start: see sandbox_check_time_limit.
        ProcessWait waited =
            wait_for_process(probe->get(), std::chrono::steady_clock::now() + limit);
        // Starts as CannotWait, which the Failed case below leaves standing; the other two cases
        // overwrite it.
        SandboxProbe outcome{SandboxProbe::Outcome::CannotWait, waited.succeeded,
                             std::move(waited.errors)};
        switch (waited.outcome) {
        case ProcessWait::Outcome::Ended:
            outcome.outcome = SandboxProbe::Outcome::Ended;
            break;
        case ProcessWait::Outcome::TimedOut:
            outcome.outcome = SandboxProbe::Outcome::TimedOut;
            break;
        case ProcessWait::Outcome::Failed:
            break;
        }
        // Destroys the process pointer that `probe` points to, so `probe` must not be used from
        // here on. It also guarantees that the std::get below finds a SandboxProbe.
        state_ = std::move(outcome);
    }
    const SandboxDecision decision = decide_sandbox(std::get<SandboxProbe>(state_));
    if (!decision.report.empty()) {
        report(decision.report);
    }
    return decision.sandboxed;
}

void settle_accessibility_bus_address() {
    const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
    // An unset variable becomes nullopt and a set but empty one an empty view, so the decision can
    // tell them apart.
    const auto decision = decide_accessibility_bus(
        given != nullptr ? std::optional<std::string_view>(given) : std::nullopt,
        [](const std::string& path) {
            struct stat status {};
            // A path that exists but is a plain file or folder counts as no socket; a symbolic
            // link is followed to its target.
            return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
        });
    if (!decision.report.empty()) {
        report(decision.report);
    }
    switch (decision.action) {
    case AccessibilityBusDecision::Action::Keep:
        break;
    // The final 1 makes setenv overwrite the value already there; with 0 the old address would
    // stay.
    case AccessibilityBusDecision::Action::Replace:
        ::setenv("AT_SPI_BUS_ADDRESS", decision.address.c_str(), 1);
        break;
    case AccessibilityBusDecision::Action::Drop:
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        break;
    }
}

} // namespace runtime::glib
