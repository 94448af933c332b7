#include "dbus_address.hpp"
#include "runtime/backend/sandbox_policy.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

using Action = AccessibilityBusDecision::Action;

constexpr std::string_view ignoring = "; ignoring AT_SPI_BUS_ADDRESS";

// The sockets that exist in these cases; every other path is gone.
const std::set<std::string> live_sockets = {"/run/live", "/run/live-2", "/tmp/we ird",
                                            "/tmp/line\nbreak"};

bool is_socket(const std::string& path) {
    return live_sockets.contains(path);
}

// The path whose folder WebKitGTK 2.50 binds for an address, written out apart from the code's
// own: only in an address that begins with "unix:", the text after the first "path=" anywhere
// in it, as it stands, up to a ",".
std::optional<std::string> webkit_reads(std::string_view address) {
    if (address.substr(0, 5) != "unix:") {
        return std::nullopt;
    }
    const auto at = address.find("path=");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = address.substr(at + 5);
    return std::string(rest.substr(0, rest.find(',')));
}

struct BusCase {
    std::optional<std::string_view> address;
    Action action;
    std::string replacement;
    std::string report;
};

TEST(AccessibilityBus, KeepsReplacesOrDropsTheAddressAsLibdbusAndWebKitReadIt) {
    const std::string gone = " is gone" + std::string(ignoring);
    const std::string unreadable = "\" cannot be read" + std::string(ignoring);
    const std::string no_bus = "\" names no bus the page can be given" + std::string(ignoring);
    const std::string unnamable = " cannot be named to the page's sandbox" + std::string(ignoring);
    const BusCase cases[] = {
        // Unset, or a live socket written as both readers read it.
        {std::nullopt, Action::Keep, "", ""},
        {"unix:path=/run/live", Action::Keep, "", ""},
        {"unix:path=/run/live,guid=0123abcd", Action::Keep, "", ""},
        {"unix:path=/run/live,guid=1;unix:path=/gone", Action::Keep, "", ""},
        // A bus named another way, which only connecting could tell is there.
        {"unix:abstract=/tmp/dbus-x", Action::Keep, "", ""},
        {"tcp:host=localhost,port=4711;unix:abstract=/tmp/dbus-x", Action::Keep, "", ""},

        // The live socket libdbus reaches first, written so that WebKit reads it too: escaped,
        // after a gone one, before others, or with keys before it.
        {"unix:path=%2frun%2Flive", Action::Replace, "unix:path=/run/live", ""},
        {"unix:path=/gone;unix:path=/run/live", Action::Replace, "unix:path=/run/live", ""},
        {"unix:path=/run/live;unix:path=/run/live-2", Action::Replace, "unix:path=/run/live", ""},
        {"unix:path=/run/live;", Action::Replace, "unix:path=/run/live", ""},
        {"unix:guid=1,path=/run/live", Action::Replace, "unix:path=/run/live", ""},
        {"unix:path=/run/live;unix:abstract=/tmp/x", Action::Replace, "unix:path=/run/live", ""},
        // Entries no client connects through are passed over as libdbus passes over them.
        {"unix:tmpdir=/tmp;unix:path=/run/live-2", Action::Replace, "unix:path=/run/live-2", ""},
        {"unix:path=/run/live,abstract=/x;unix:path=/run/live-2", Action::Replace,
         "unix:path=/run/live-2", ""},
        // A list that mixes sockets with another transport: where a bus named another way comes
        // before any live socket, those entries are kept, and no path is left to misread.
        {"unix:path=/gone;unix:abstract=/tmp/x", Action::Replace, "unix:abstract=/tmp/x", ""},
        {"unix:abstract=/tmp/x;unix:path=/run/live", Action::Replace, "unix:abstract=/tmp/x", ""},
        {"unix:path=/gone;tcp:host=h,port=1;unix:path=/run/live;unix:abstract=/tmp/x",
         Action::Replace, "tcp:host=h,port=1;unix:abstract=/tmp/x", ""},

        // Every socket gone.
        {"unix:path=/gone", Action::Drop, "", "the accessibility bus /gone" + gone},
        {"unix:path=%2fgone,guid=0123", Action::Drop, "", "the accessibility bus /gone" + gone},
        {"unix:path=/gone;unix:path=/gone-2", Action::Drop, "",
         "the accessibility bus /gone, /gone-2" + gone},
        {"unix:path=/gone;unix:tmpdir=/tmp", Action::Drop, "",
         "the accessibility bus /gone" + gone},
        {"unix:path=/gone%0a-2", Action::Drop, "", "the accessibility bus /gone\n-2" + gone},
        // Nothing a client could connect through.
        {"unix:tmpdir=/tmp", Action::Drop, "",
         "the accessibility bus address \"unix:tmpdir=/tmp" + no_bus},
        {"unix:guid=1", Action::Drop, "", "the accessibility bus address \"unix:guid=1" + no_bus},
        {"unix:", Action::Drop, "", "the accessibility bus address \"unix:" + no_bus},
        {":path=/run/live", Action::Drop, "",
         "the accessibility bus address \":path=/run/live" + no_bus},
        // WebKit looks for a path only in an address that begins with "unix:", and there takes
        // the first "path=" of any entry, also after a key whose name ends so: such entries go
        // while the address begins so, and stay where it does not.
        {"tcp:host=h,path=/gone", Action::Keep, "", ""},
        {"tcp:host=h,path=/gone;unix:abstract=/tmp/x", Action::Keep, "", ""},
        {"unix:abstract=/tmp/x;tcp:host=h,path=/gone", Action::Replace, "unix:abstract=/tmp/x", ""},
        {"unix:abstract=/tmp/x,xpath=/gone;unix:abstract=/tmp/y", Action::Replace,
         "unix:abstract=/tmp/y", ""},
        {"unix:abstract=/tmp/x,xpath=/gone;tcp:host=h,path=/gone-2", Action::Replace,
         "tcp:host=h,path=/gone-2", ""},
        {"unix:path=/gone;tcp:host=h,path=/gone-2", Action::Replace, "tcp:host=h,path=/gone-2", ""},
        {"unix:abstract=/tmp/x,xpath=/gone", Action::Drop, "",
         "the accessibility bus address \"unix:abstract=/tmp/x,xpath=/gone" + no_bus},
        // What libdbus cannot read: an empty list, a NUL, a byte that should have been escaped,
        // a broken escape. The address is quoted as it is; report() escapes it into one line.
        {"", Action::Drop, "", "the accessibility bus address \"" + unreadable},
        {";", Action::Drop, "", "the accessibility bus address \";" + unreadable},
        {"unix:path=/run/live%00/x", Action::Drop, "",
         "the accessibility bus address \"unix:path=/run/live%00/x" + unreadable},
        {"unix:path=/tmp/we ird", Action::Drop, "",
         "the accessibility bus address \"unix:path=/tmp/we ird" + unreadable},
        {"unix:path=/run/bus%zz", Action::Drop, "",
         "the accessibility bus address \"unix:path=/run/bus%zz" + unreadable},
        {"unix:path=/gone\nfaked: line \"x\"", Action::Drop, "",
         "the accessibility bus address \"unix:path=/gone\nfaked: line \"x\"" + unreadable},
        // A live socket whose path no text gives both readers alike.
        {"unix:path=/tmp/we%20ird", Action::Drop, "",
         "the accessibility bus /tmp/we ird" + unnamable},
        {"unix:path=/tmp/line%0abreak", Action::Drop, "",
         "the accessibility bus /tmp/line\nbreak" + unnamable},
    };
    for (const auto& [address, action, replacement, report] : cases) {
        const std::string name(address.value_or("(unset)"));
        const AccessibilityBusDecision decision = decide_accessibility_bus(address, is_socket);
        EXPECT_EQ(decision.action, action) << name;
        EXPECT_EQ(decision.address, replacement) << name;
        EXPECT_EQ(decision.report, report) << name;
        // Whatever the page is left with, libdbus reads it and WebKit finds a live socket in it
        // or none at all.
        if (address && decision.action != Action::Drop) {
            const std::string left(decision.action == Action::Keep ? *address : replacement);
            EXPECT_TRUE(parse_dbus_address(left).has_value()) << name;
            const auto path = webkit_reads(left);
            EXPECT_TRUE(!path || is_socket(*path)) << name;
        }
    }
}

struct ProbeCase {
    SandboxProbe::Outcome outcome;
    bool succeeded;
    std::string said;
    bool sandboxed;
    std::string report;
};

TEST(Sandbox, KeepsThePageInItsSandboxOnlyWhereBwrapSucceeded) {
    const std::string without = "starting the page without its sandbox: ";
    const ProbeCase cases[] = {
        {SandboxProbe::Outcome::Ended, true, "", true, ""},
        // What it says on the way does not matter when it succeeds.
        {SandboxProbe::Outcome::Ended, true, "bwrap: a warning\n", true, ""},
        // Its own words, the first line of them, trimmed (report() escapes what is left).
        {SandboxProbe::Outcome::Ended, false,
         "bwrap: No permissions to create new namespace.\nsecond line\n", false,
         without + "/usr/bin/bwrap cannot set up the sandbox here: bwrap: No permissions to "
                   "create new namespace."},
        {SandboxProbe::Outcome::Ended, false, "bwrap: denied \r\n", false,
         without + "/usr/bin/bwrap cannot set up the sandbox here: bwrap: denied"},
        {SandboxProbe::Outcome::Ended, false, "bwrap: \x1b[2Jcleared", false,
         without + "/usr/bin/bwrap cannot set up the sandbox here: bwrap: \x1b[2Jcleared"},
        {SandboxProbe::Outcome::Ended, false, "", false,
         without + "/usr/bin/bwrap cannot set up the sandbox here"},
        {SandboxProbe::Outcome::Ended, false, "\nsecond line only", false,
         without + "/usr/bin/bwrap cannot set up the sandbox here"},
        {SandboxProbe::Outcome::TimedOut, false, "", false,
         without + "/usr/bin/bwrap did not answer within 5 seconds"},
        {SandboxProbe::Outcome::CannotWait, false, "Broken pipe\nagain", false,
         without + "cannot run /usr/bin/bwrap: Broken pipe\nagain"},
        // Where the system gave no words, none are made up.
        {SandboxProbe::Outcome::CannotWait, false, "", false,
         without + "cannot run /usr/bin/bwrap"},
        {SandboxProbe::Outcome::CannotStart, false, "", false,
         without + "cannot start /usr/bin/bwrap"},
        {SandboxProbe::Outcome::CannotStart, false,
         "Failed to execute child process \xE2\x80\x9C/usr/bin/bwrap\xE2\x80\x9D (Permission "
         "denied)",
         false,
         without + "cannot start /usr/bin/bwrap: Failed to execute child process "
                   "\xE2\x80\x9C/usr/bin/bwrap\xE2\x80\x9D (Permission denied)"},
        {SandboxProbe::Outcome::NotInstalled, false, std::string(bwrap_program), false,
         without + "/usr/bin/bwrap is not installed"},
        {SandboxProbe::Outcome::NotInstalled, false, std::string(dbus_proxy_program), false,
         without + "/usr/bin/xdg-dbus-proxy is not installed"},
    };
    for (const auto& [outcome, succeeded, said, sandboxed, report] : cases) {
        const SandboxDecision decision = decide_sandbox({outcome, succeeded, said});
        EXPECT_EQ(decision.sandboxed, sandboxed) << said;
        EXPECT_EQ(decision.report, report) << said;
    }
}

} // namespace
} // namespace runtime
