/*
 * Turns the permission references of capabilities into a table of allowed and denied commands,
 * then answers from that table whether a call may run. resolve_capabilities builds one entry per
 * context of a capability and hands them to a single Resolver, which follows references through
 * nested groups down to rules and files their commands in the table. The first reference that
 * fails ends the whole resolution. check_access reads the finished table under a lock: denials
 * first, then the allowed entries that fit the caller.
 */
#include "runtime/permissions.hpp"

#include "platform.hpp"
#include "runtime/command_name.hpp"

#include <algorithm>
#include <set>

namespace runtime {

namespace {

constexpr std::string_view core_prefix = "core:";

// "core:window" names its commands "plugin:window|…", "shell" names them "plugin:shell|…".
std::string service_name_of(std::string_view service_key) {
    if (service_key.starts_with(core_prefix)) {
        service_key.remove_prefix(core_prefix.size());
    }
    return std::string(service_key);
}

// The scope id counts too, so one command granted to the same labels with two different scopes
// stays as two entries.
bool same_entry(const GrantEntry& a, const GrantEntry& b) {
    return a.context.kind == b.context.kind && a.context.url == b.context.url &&
           a.windows == b.windows && a.webviews == b.webviews && a.scope == b.scope;
}

void add_entry(std::map<std::string, std::vector<GrantEntry>>& table, std::string command,
               const GrantEntry& entry) {
    auto& entries = table[std::move(command)];
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const GrantEntry& known) { return same_entry(known, entry); })) {
        entries.push_back(entry);
    }
}

// A rule with no platform list applies everywhere; one with an empty list applies nowhere, since
// the search finds nothing.
bool applies_here(const PermissionRule& rule) {
    return !rule.platforms || std::find(rule.platforms->begin(), rule.platforms->end(),
                                        platform::name()) != rule.platforms->end();
}

// Resolves the references of one capability into a grant table, one context at a time.
class Resolver {
  public:
    Resolver(const PermissionCatalogue& catalogue, GrantTable& table)
        : catalogue_(catalogue), table_(table) {}

    Result<void> grant(std::string_view reference, const std::vector<GrantEntry>& contexts) {
        // Borrowed, not copied: the vector must outlive this call, because add_rule reads it
        // through the pointer at whatever depth the recursion reaches.
        contexts_ = &contexts;
        return resolve_reference(reference);
    }

  private:
    Result<void> resolve_reference(std::string_view reference) {
        // The last colon splits, because a service key may hold one itself: "core:window:default"
        // gives the key "core:window" and the identifier "default".
        const auto colon = reference.rfind(':');
        if (colon == std::string_view::npos) {
            return Error{"unknown permission " + std::string(reference),
                         ErrorCode::InvalidConfiguration};
        }
        const std::string service_key(reference.substr(0, colon));
        const auto manifest = catalogue_.find(service_key);
        if (manifest == catalogue_.end()) {
            return Error{"unknown permission " + std::string(reference),
                         ErrorCode::InvalidConfiguration};
        }
        return resolve_in(service_key, manifest->second, reference.substr(colon + 1), reference);
    }

    Result<void> resolve_in(const std::string& service_key, const ServiceManifest& manifest,
                            std::string_view identifier, std::string_view reference) {
        const std::string id(identifier);
        // A rule wins over a group of the same identifier, and the default group over a named one.
        if (const auto rule = manifest.rules.find(id); rule != manifest.rules.end()) {
            add_rule(service_key, rule->second);
            return {};
        }
        const PermissionGroup* group = nullptr;
        if (id == manifest.default_group.identifier) {
            group = &manifest.default_group;
        } else if (const auto named = manifest.groups.find(id); named != manifest.groups.end()) {
            group = &named->second;
        }
        if (group == nullptr) {
            return Error{"unknown permission " + std::string(reference),
                         ErrorCode::InvalidConfiguration};
        }

        const std::string full = service_key + ":" + id;
        // Holds only the groups on the current path, so a group listed by two siblings resolves
        // twice without complaint, while A listing B listing A fails when A comes round again.
        if (!open_groups_.insert(full).second) {
            return Error{"permission group " + full + " contains itself",
                         ErrorCode::InvalidConfiguration};
        }
        for (const std::string& member : group->members) {
            // A bare member is a rule or group of the same manifest; a qualified one is a
            // reference of its own (the "core" groups gather the other manifests' defaults).
            auto resolved =
                member.find(':') == std::string::npos
                    ? resolve_in(service_key, manifest, member, service_key + ":" + member)
                    : resolve_reference(member);
            if (!resolved) {
                return resolved;
            }
        }
        open_groups_.erase(full);
        return {};
    }

    void add_rule(const std::string& service_key, const PermissionRule& rule) {
        if (!applies_here(rule)) {
            return;
        }
        std::optional<std::uint64_t> scope;
        if (rule.scope.allow || rule.scope.deny) {
            // The size before the insert is the next id: 0, 1, 2 and so on, unique as long as no
            // scope is removed. A scoped rule reached twice takes a new id each time, so add_entry
            // keeps both entries; an unscoped one gives an equal entry, which is dropped.
            scope = table_.command_scopes.size();
            table_.command_scopes.emplace(*scope, rule.scope);
        }
        const std::string service = service_name_of(service_key);
        for (GrantEntry entry : *contexts_) {
            entry.scope = scope;
            for (const std::string& command : rule.allowed_commands) {
                add_entry(table_.allowed, service_command_name(service, command), entry);
            }
            for (const std::string& command : rule.denied_commands) {
                add_entry(table_.denied, service_command_name(service, command), entry);
            }
        }
    }

    const PermissionCatalogue& catalogue_;
    GrantTable& table_;
    const std::vector<GrantEntry>* contexts_ = nullptr;
    std::set<std::string> open_groups_;
};

// One entry per context the capability admits: local pages, and each remote address pattern.
std::vector<GrantEntry> entries_of(const Capability& capability) {
    // A capability that is neither local nor remote gives no entries: its references are still
    // resolved, so an unknown one is still an error, but no command is allowed or denied.
    std::vector<GrantEntry> entries;
    if (capability.local) {
        entries.push_back({CallOrigin::local(), capability.windows, capability.webviews, {}});
    }
    for (const std::string& url : capability.remote_urls) {
        entries.push_back({CallOrigin::remote(url), capability.windows, capability.webviews, {}});
    }
    return entries;
}

// An empty pattern list matches no label, so an entry without webviews depends on its windows
// alone, and the reverse.
bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return label_matches(pattern, label); });
}

bool context_matches(const CallOrigin& granted, const CallOrigin& caller) {
    if (granted.kind != caller.kind) {
        return false;
    }
    return granted.kind == CallOrigin::Kind::Local || address_matches(granted.url, caller.url);
}

} // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
    // The copies end in a null byte, which the C-string matcher needs and a string_view does not
    // promise.
    const std::string pattern_text(pattern);
    const std::string label_text(label);
    return platform::glob_matches(pattern_text.c_str(), label_text.c_str());
}

// The whole address must match; "*" takes any run of characters, "/" included, and "?" is an
// ordinary character here. Retrying from the last star is enough, as an earlier one could gain
// nothing by taking more. For "a*c" on "abcc" the first "c" matches too early: the pattern runs
// out with text left, so the star takes one more character and the last "c" completes the match.
bool address_matches(std::string_view pattern, std::string_view address) {
    // Greedy wildcard matching with one backtrack point: the last "*" seen.
    std::size_t p = 0;
    std::size_t a = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (a < address.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = a;
        } else if (p < pattern.size() && pattern[p] == address[a]) {
            ++p;
            ++a;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            a = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

Result<GrantTable> resolve_capabilities(const PermissionCatalogue& catalogue,
                                        std::span<const Capability> capabilities) {
    GrantTable table;
    Resolver resolver(catalogue, table);
    for (const Capability& capability : capabilities) {
        const std::vector<GrantEntry> contexts = entries_of(capability);
        for (const std::string& reference : capability.permissions) {
            if (auto granted = resolver.grant(reference, contexts); !granted) {
                return Error{"capability " + capability.identifier + ": " + granted.error().message,
                             granted.error().code};
            }
        }
    }
    return table;
}

PermissionAuthority::PermissionAuthority(PermissionCatalogue catalogue, GrantTable grants)
    : catalogue_(std::move(catalogue)), grants_(std::move(grants)) {}

std::optional<std::vector<GrantEntry>>
PermissionAuthority::check_access(std::string_view command, std::string_view window,
                                  std::string_view webview, const CallOrigin& origin) const {
    const std::lock_guard<std::mutex> guard(*lock_);
    const std::string name(command);
    // A denial holds by command name alone: the context and labels of the denied entries are not
    // consulted, so a command denied in one capability is refused to every caller even where
    // another allows it.
    if (grants_.denied.contains(name)) {
        return std::nullopt;
    }
    const auto allowed = grants_.allowed.find(name);
    if (allowed == grants_.allowed.end()) {
        return std::nullopt;
    }
    std::vector<GrantEntry> matching;
    for (const GrantEntry& entry : allowed->second) {
        if (context_matches(entry.context, origin) && (any_label_matches(entry.webviews, webview) ||
                                                       any_label_matches(entry.windows, window))) {
            matching.push_back(entry);
        }
    }
    // Callers get either no value or at least one entry, never an empty list.
    if (matching.empty()) {
        return std::nullopt;
    }
    return matching;
}

} // namespace runtime
