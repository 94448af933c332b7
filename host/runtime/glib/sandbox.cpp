#include "sandbox.hpp"

#include "process_wait.hpp"
#include "runtime/report.hpp"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::glib {

SandboxCheck SandboxCheck::start() {
    SandboxCheck check;
    const std::string bwrap(bwrap_program);
    for (const std::string_view program : {bwrap_program, dbus_proxy_program}) {
        if (::access(std::string(program).c_str(), X_OK) != 0) {
            check.outcome_ =
                SandboxProbe{SandboxProbe::Outcome::NotInstalled, false, std::string(program)};
            return check;
        }
    }
    // The namespaces the web process's sandbox is made of, and mounts like its own: selected
    // system folders rather than the whole root, since bwrap would then have to remount every
    // mount of the system, and one it may not remount would fail the check while the real
    // sandbox works. A system that forbids unprivileged user namespaces to bwrap, or a
    // container without them, fails here.
    GError* raw_error = nullptr;
    check.probe_ = GObjectPtr<GSubprocess>(g_subprocess_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &raw_error, bwrap.c_str(), "--unshare-user-try", "--unshare-pid", "--unshare-net",
        "--unshare-ipc", "--unshare-uts", "--unshare-cgroup-try", "--die-with-parent",
        "--new-session", "--ro-bind", "/usr", "/usr", "--ro-bind-try", "/lib", "/lib",
        "--ro-bind-try", "/lib64", "/lib64", "--ro-bind-try", "/bin", "/bin", "--ro-bind-try",
        "/etc", "/etc", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--",
        "/usr/bin/true", nullptr));
    if (const GErrorPtr error(raw_error); !check.probe_) {
        check.outcome_ = SandboxProbe{SandboxProbe::Outcome::CannotStart, false,
                                      error ? error.get()->message : "unknown error"};
    }
    return check;
}

bool SandboxCheck::usable() {
    if (probe_) {
        ProcessWait waited = wait_for_process(probe_.get(), std::chrono::steady_clock::now() +
                                                                sandbox_check_time_limit);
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
        outcome_ = std::move(outcome);
        probe_ = {};
    }
    const SandboxDecision decision = decide_sandbox(outcome_.value_or(
        SandboxProbe{SandboxProbe::Outcome::CannotWait, false, "the check was not started"}));
    if (!decision.report.empty()) {
        report(decision.report);
    }
    return decision.sandboxed;
}

void forget_gone_accessibility_bus() {
    const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
    const auto decision = decide_accessibility_bus(
        given != nullptr ? std::optional<std::string_view>(given) : std::nullopt,
        [](const std::string& path) {
            struct stat status {};
            return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
        });
    if (!decision.report.empty()) {
        report(decision.report);
    }
    switch (decision.action) {
    case AccessibilityBusDecision::Action::Keep:
        break;
    case AccessibilityBusDecision::Action::Replace:
        ::setenv("AT_SPI_BUS_ADDRESS", decision.address.c_str(), 1);
        break;
    case AccessibilityBusDecision::Action::Drop:
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        break;
    }
}

} // namespace runtime::glib
