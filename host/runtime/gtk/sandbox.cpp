#include "sandbox.hpp"

#include "dbus_address.hpp"
#include "process_wait.hpp"
#include "runtime/report.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::gtk {

namespace {

// WebKit starts its sandboxed processes through these programs, at these fixed paths.
constexpr const char* bwrap_path = "/usr/bin/bwrap";
constexpr const char* dbus_proxy_path = "/usr/bin/xdg-dbus-proxy";
// bwrap answers in milliseconds; one that has not answered by then is taken to hang, and so
// would the web process it started. The page then runs without the sandbox, and says so.
constexpr std::chrono::seconds check_time_limit{5};

std::string first_line(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

SandboxCheck SandboxCheck::start() {
    SandboxCheck check;
    for (const char* program : {bwrap_path, dbus_proxy_path}) {
        if (::access(program, X_OK) != 0) {
            check.reason_ = std::string(program) + " is not installed";
            return check;
        }
    }
    // The namespaces the web process's sandbox is made of, and mounts like its own: selected
    // system folders rather than the whole root, since bwrap would then have to remount every
    // mount of the system, and one it may not remount would fail the check while the real
    // sandbox works. A system that forbids unprivileged user namespaces to bwrap, or a
    // container without them, fails here.
    GError* raw_error = nullptr;
    check.deadline_ = std::chrono::steady_clock::now() + check_time_limit;
    check.probe_ = GObjectPtr<GSubprocess>(g_subprocess_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &raw_error, bwrap_path, "--unshare-user-try", "--unshare-pid", "--unshare-net",
        "--unshare-ipc", "--unshare-uts", "--unshare-cgroup-try", "--die-with-parent",
        "--new-session", "--ro-bind", "/usr", "/usr", "--ro-bind-try", "/lib", "/lib",
        "--ro-bind-try", "/lib64", "/lib64", "--ro-bind-try", "/bin", "/bin", "--ro-bind-try",
        "/etc", "/etc", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--",
        "/usr/bin/true", nullptr));
    if (const GErrorPtr error(raw_error); !check.probe_) {
        check.reason_ = std::string("cannot start ") + bwrap_path + ": " + error.get()->message;
    }
    return check;
}

bool SandboxCheck::usable() {
    if (probe_) {
        const ProcessWait waited = wait_for_process(probe_.get(), deadline_);
        switch (waited.outcome) {
        case ProcessWait::Outcome::Ended:
            if (!waited.succeeded) {
                const std::string said = first_line(waited.errors);
                reason_ = std::string(bwrap_path) + " cannot set up the sandbox here" +
                          (said.empty() ? "" : ": " + said);
            }
            break;
        case ProcessWait::Outcome::TimedOut:
            reason_ = std::string(bwrap_path) + " did not answer within " +
                      std::to_string(check_time_limit.count()) + " seconds";
            break;
        case ProcessWait::Outcome::Failed:
            reason_ = std::string("cannot run ") + bwrap_path + ": " + waited.errors;
            break;
        }
        probe_ = {};
    }
    if (reason_.empty()) {
        return true;
    }
    report("starting the page without its sandbox: " + reason_);
    return false;
}

void forget_gone_accessibility_bus() {
    const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
    if (address == nullptr) {
        return;
    }
    // Read as D-Bus reads it: escaped bytes, and a list tried in turn, so that a bus is only
    // taken for gone when no entry of the list could reach one. An address D-Bus cannot read
    // reaches no bus either, and WebKit would take it for a folder to bind all the same.
    if (!parse_dbus_address(address)) {
        report(std::string("the accessibility bus address \"") + address +
               "\" cannot be read; ignoring AT_SPI_BUS_ADDRESS");
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        return;
    }
    const auto paths = unix_socket_paths(address);
    if (!paths) {
        return;
    }
    const auto live = std::find_if(paths->begin(), paths->end(), [](const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    });
    if (live == paths->end()) {
        std::string named;
        for (const std::string& path : *paths) {
            named += (named.empty() ? "" : ", ") + path;
        }
        report("the accessibility bus " + named + " is gone; ignoring AT_SPI_BUS_ADDRESS");
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        return;
    }
    // WebKit binds into the sandbox the folder of the text after "unix:path=" as it stands, up
    // to a ",": an escaped path or a list would have it bind a folder that does not exist and
    // end the program. It gets the bus that D-Bus would reach, the first live one, spelled out.
    const std::string_view given(address);
    const std::string plain = "unix:path=" + *live;
    if (given == plain || given.starts_with(plain + ",")) {
        return;
    }
    if (const auto spelled = plain_unix_path_address(*live)) {
        ::setenv("AT_SPI_BUS_ADDRESS", spelled->c_str(), 1);
        return;
    }
    report("the accessibility bus " + *live +
           " cannot be named to the page's sandbox; ignoring AT_SPI_BUS_ADDRESS");
    ::unsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace runtime::gtk
