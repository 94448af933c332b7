#include "runtime/backend/sandbox_policy.hpp"

#include "dbus_address.hpp"

#include <algorithm>
#include <vector>

namespace runtime {

namespace {

constexpr std::string_view ignoring = "; ignoring AT_SPI_BUS_ADDRESS";

// ": " and the system's words, where it gave any.
std::string with_why(const std::string& said) {
    return said.empty() ? std::string() : ": " + said;
}

std::string first_line(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// What a program connecting to the bus makes of one entry, as libdbus does.
enum class EntryKind {
    // A unix socket named by its path, which can be looked for.
    SocketPath,
    // A bus named another way, which only connecting could tell is there.
    Elsewhere,
    // An entry no client can connect through: one only a bus listens on, or one that names its
    // socket twice.
    Unusable,
};

EntryKind kind_of(const DbusAddressEntry& entry) {
    if (entry.transport.empty()) {
        return EntryKind::Unusable;
    }
    if (entry.transport == "unix") {
        const bool path = entry.find("path") != nullptr;
        if (entry.find("tmpdir") != nullptr || path == (entry.find("abstract") != nullptr)) {
            return EntryKind::Unusable;
        }
        if (path) {
            return EntryKind::SocketPath;
        }
    }
    return EntryKind::Elsewhere;
}

std::string joined(const std::vector<std::string_view>& entries) {
    std::string text;
    for (const std::string_view entry : entries) {
        text.append(text.empty() ? "" : ";").append(entry);
    }
    return text;
}

// Entries that name a bus another way, less those in which WebKit would find a folder to bind:
// while what is left begins with "unix:", the first entry with a "path=" in it goes.
std::vector<std::string_view> without_misread_paths(std::vector<std::string_view> entries) {
    while (sandbox_bound_bus_path(joined(entries))) {
        entries.erase(std::ranges::find_if(entries, [](std::string_view entry) {
            return entry.find("path=") != std::string_view::npos;
        }));
    }
    return entries;
}

AccessibilityBusDecision drop(std::string report) {
    return {AccessibilityBusDecision::Action::Drop, {}, std::move(report)};
}

} // namespace

std::optional<std::string_view> sandbox_bound_bus_path(std::string_view address) {
    if (!address.starts_with("unix:")) {
        return std::nullopt;
    }
    const auto at = address.find("path=");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = address.substr(at + std::string_view("path=").size());
    return rest.substr(0, rest.find(','));
}

SandboxDecision decide_sandbox(const SandboxProbe& probe) {
    const std::string bwrap(bwrap_program);
    std::string reason;
    switch (probe.outcome) {
    case SandboxProbe::Outcome::Ended:
        if (probe.succeeded) {
            return {true, {}};
        }
        reason = bwrap + " cannot set up the sandbox here";
        if (const std::string said = first_line(probe.said); !said.empty()) {
            reason += ": " + said;
        }
        break;
    case SandboxProbe::Outcome::TimedOut:
        reason = bwrap + " did not answer within " +
                 std::to_string(sandbox_check_time_limit.count()) + " seconds";
        break;
    case SandboxProbe::Outcome::CannotWait:
        reason = "cannot run " + bwrap + with_why(probe.said);
        break;
    case SandboxProbe::Outcome::CannotStart:
        reason = "cannot start " + bwrap + with_why(probe.said);
        break;
    case SandboxProbe::Outcome::NotInstalled:
        reason = probe.said + " is not installed";
        break;
    }
    return {false, "starting the page without its sandbox: " + reason};
}

AccessibilityBusDecision
decide_accessibility_bus(std::optional<std::string_view> address,
                         const std::function<bool(const std::string& path)>& is_socket) {
    if (!address) {
        return {};
    }
    // An address libdbus cannot read reaches no bus, and WebKit would still take what follows
    // "unix:path=" in it for a folder to bind.
    const auto entries = parse_dbus_address(*address);
    if (!entries) {
        return drop("the accessibility bus address \"" + std::string(*address) +
                    "\" cannot be read" + std::string(ignoring));
    }

    std::vector<std::string> gone;
    std::vector<std::string_view> elsewhere;
    bool all_elsewhere = true;
    for (const DbusAddressEntry& entry : *entries) {
        const EntryKind kind = kind_of(entry);
        all_elsewhere = all_elsewhere && kind == EntryKind::Elsewhere;
        if (kind == EntryKind::Elsewhere) {
            elsewhere.push_back(entry.text);
            continue;
        }
        // Once an entry that may reach a bus comes first, the sockets after it are only what
        // libdbus falls back on; they are left out rather than written in a way WebKit misreads.
        if (kind != EntryKind::SocketPath || !elsewhere.empty()) {
            continue;
        }
        const std::string& path = *entry.find("path");
        if (!is_socket(path)) {
            gone.push_back(path);
            continue;
        }
        // The bus libdbus reaches. Written as it is, WebKit reads the same path only when the
        // address begins with it unescaped and the path ends there or at a ",".
        const std::string plain = "unix:path=" + path;
        if (*address == plain || address->starts_with(plain + ",")) {
            return {};
        }
        if (auto spelled = plain_unix_path_address(path)) {
            return {AccessibilityBusDecision::Action::Replace, std::move(*spelled), {}};
        }
        return drop("the accessibility bus " + path + " cannot be named to the page's sandbox" +
                    std::string(ignoring));
    }
    const auto kept = without_misread_paths(elsewhere);
    if (all_elsewhere && kept.size() == elsewhere.size()) {
        return {};
    }
    if (!kept.empty()) {
        return {AccessibilityBusDecision::Action::Replace, joined(kept), {}};
    }
    if (!gone.empty()) {
        std::string named;
        for (const std::string& path : gone) {
            named += (named.empty() ? "" : ", ") + path;
        }
        return drop("the accessibility bus " + named + " is gone" + std::string(ignoring));
    }
    return drop("the accessibility bus address \"" + std::string(*address) +
                "\" names no bus the page can be given" + std::string(ignoring));
}

} // namespace runtime
