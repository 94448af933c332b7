/*
 * Follows permissions from catalogue to decision. A capability lists references to rules and
 * groups, resolve_capabilities expands them into a GrantTable of allowed and denied commands, and
 * PermissionAuthority answers each call from that table by command, window, webview and origin.
 * Some tests use the shipped catalogue and capability and compare them with a list written out by
 * hand here, so a change to the shipped grants has to be made in that list too. Others build small
 * catalogues or tables to reach single rules, and two cover the pattern matchers for labels and
 * addresses.
 */
#include "lib/permission_catalogue.hpp"
#include "runtime/permissions.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

// Holds views only, which is sound here because the rows are string literals that live as long as
// the program.
struct ServiceGrants {
    std::string_view service;
    std::vector<std::string_view> commands;
};

// The commands the page of the window "main" may call, by service, as the product grants them.
const std::vector<ServiceGrants>& expected_grants() {
    // Built on the first call and then shared, so the returned reference stays valid for every
    // caller.
    static const std::vector<ServiceGrants> grants = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "host_version", "version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"resources", {"close"}},
        {"shell", {"open"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "theme",
          "title"}},
    };
    return grants;
}

std::set<std::string> expected_commands() {
    std::set<std::string> names;
    for (const ServiceGrants& service : expected_grants()) {
        for (std::string_view command : service.commands) {
            // Builds the full name under which the grant tables store a command: service "window"
            // and command "title" give "plugin:window|title".
            names.insert("plugin:" + std::string(service.service) + "|" + std::string(command));
        }
    }
    return names;
}

// Drops the entries, so that a whole table can be compared with a set of names in one step and a
// missing name shows up as well as an extra one.
std::set<std::string> keys_of(const std::map<std::string, std::vector<GrantEntry>>& table) {
    std::set<std::string> keys;
    for (const auto& [name, entries] : table) {
        keys.insert(name);
    }
    return keys;
}

// Resolves the shipped main capability with its permission list replaced, so windows and origin
// stay as shipped. A failure is recorded against the running test, which then goes on with an
// empty table.
GrantTable resolve_main(std::vector<std::string> permissions) {
    Capability capability = app_lib::main_capability();
    capability.permissions = std::move(permissions);
    auto table = resolve_capabilities(app_lib::permission_catalogue(), std::span(&capability, 1));
    // The message after the stream operator is evaluated only when the check fails, so error() is
    // not touched on a result that holds a table.
    EXPECT_TRUE(table) << table.error().message;
    return table ? std::move(table).value() : GrantTable{};
}

TEST(ShippedGrants, AreExactlyTheListedCommandsEachWithOneLocalEntryForMain) {
    auto authority = app_lib::build_permission_authority();
    ASSERT_TRUE(authority) << authority.error().message;
    // A reference into the authority, which has to stay alive until the last check below.
    const GrantTable& grants = (*authority)->grants();

    EXPECT_EQ(keys_of(grants.allowed), expected_commands());
    for (const auto& [name, entries] : grants.allowed) {
        // Stops here if there is no entry, because front() on an empty vector is undefined.
        ASSERT_EQ(entries.size(), 1U) << name;
        const GrantEntry& entry = entries.front();
        EXPECT_EQ(entry.context.kind, CallOrigin::Kind::Local) << name;
        // The window label is the only thing that ties the grant to a caller's place: the webview
        // list is empty, and there is no scope to narrow the arguments.
        EXPECT_EQ(entry.windows, std::vector<std::string>{"main"}) << name;
        EXPECT_TRUE(entry.webviews.empty()) << name;
        EXPECT_FALSE(entry.scope) << name;
    }
    EXPECT_TRUE(grants.denied.empty());
    EXPECT_TRUE(grants.command_scopes.empty());
    EXPECT_TRUE(grants.global_scopes.empty());
    EXPECT_FALSE(grants.app_commands);
}

TEST(ShippedCatalogue, HasAnAllowAndADenyRuleForEveryCommand) {
    const PermissionCatalogue catalogue = app_lib::permission_catalogue();
    const std::set<std::string> expected_keys = {
        "core",           "core:app",  "core:event",   "core:image",  "core:menu", "core:path",
        "core:resources", "core:tray", "core:webview", "core:window", "log",       "shell"};
    std::set<std::string> keys;
    for (const auto& [key, manifest] : catalogue) {
        keys.insert(key);
        EXPECT_EQ(manifest.default_group.identifier, "default") << key;
        EXPECT_TRUE(manifest.groups.empty()) << key;
        for (const auto& [id, rule] : manifest.rules) {
            EXPECT_EQ(id, rule.identifier);
            // Whatever lacks the "allow-" prefix is treated as a deny rule. An identifier with
            // neither prefix is still caught, since it cannot equal the name rebuilt below.
            const bool allows = id.starts_with("allow-");
            const std::vector<std::string>& named =
                allows ? rule.allowed_commands : rule.denied_commands;
            const std::vector<std::string>& other =
                allows ? rule.denied_commands : rule.allowed_commands;
            ASSERT_EQ(named.size(), 1U) << key << " " << id;
            EXPECT_TRUE(other.empty()) << key << " " << id;
            // Commands are spelled with underscores and rule identifiers with hyphens, so
            // "set_title" has to become "set-title" before it matches "allow-set-title".
            std::string hyphenated = named.front();
            std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
            EXPECT_EQ(id, (allows ? "allow-" : "deny-") + hyphenated) << key;
            // As the loop visits allow and deny rules alike, a rule missing on either side is
            // reported through its twin.
            const std::string twin = (allows ? "deny-" : "allow-") + hyphenated;
            EXPECT_TRUE(manifest.rules.contains(twin)) << key << " lacks " << twin;
        }
    }
    EXPECT_EQ(keys, expected_keys);

    // The catalogue offers more than the product grants: close, set_title, start_dragging and
    // destroy have rules here but do not appear in expected_grants().
    const ServiceManifest& window = catalogue.at("core:window");
    for (std::string_view rule :
         {"allow-close", "allow-set-title", "allow-start-dragging", "deny-destroy"}) {
        EXPECT_TRUE(window.rules.contains(std::string(rule))) << rule;
    }
    EXPECT_TRUE(catalogue.at("core:menu").rules.contains("allow-set-as-app-menu"));
    EXPECT_TRUE(catalogue.at("log").rules.contains("allow-log"));
    EXPECT_TRUE(catalogue.at("core:webview").rules.contains("deny-print"));
}

TEST(ResolveCapabilities, GivesTheSameTableForTheShellDefaultAndItsOpenRule) {
    const GrantTable by_rule = resolve_main({"core:default", "shell:allow-open"});
    const GrantTable by_group = resolve_main({"core:default", "shell:default"});
    EXPECT_EQ(keys_of(by_group.allowed), keys_of(by_rule.allowed));
}

TEST(ResolveCapabilities, GrantsEachCommandOncePerCapability) {
    // The title command can be reached by more than one route here, through the groups and through
    // its own rule, yet must end up with a single entry. check_access hands back the matching
    // entries, so repeats would show up there.
    const GrantTable table = resolve_main(
        {"core:default", "core:window:allow-title", "core:window:default", "shell:allow-open"});
    EXPECT_EQ(keys_of(table.allowed), expected_commands());
    ASSERT_TRUE(table.allowed.contains("plugin:window|title"));
    EXPECT_EQ(table.allowed.at("plugin:window|title").size(), 1U);
}

TEST(ResolveCapabilities, PutsDenyRulesIntoTheDeniedMap) {
    // The denied command must appear in the denied map alone; a deny rule does not put its command
    // among the allowed ones.
    const GrantTable table = resolve_main({"core:window:deny-close", "core:window:allow-title"});
    EXPECT_EQ(keys_of(table.denied), std::set<std::string>{"plugin:window|close"});
    EXPECT_EQ(keys_of(table.allowed), std::set<std::string>{"plugin:window|title"});
}

TEST(ResolveCapabilities, NamesAnUnknownReference) {
    // Covers an unknown rule in a known service, an unknown service, and references with too few
    // or too many parts. Each stands after a valid reference, which shows that one bad name fails
    // the whole resolution instead of being skipped.
    for (std::string_view reference : {"shell:allow-nothing", "nosuch:default",
                                       "core:window:nosuch", "shell", "", "core:nosuch:default"}) {
        Capability capability = app_lib::main_capability();
        capability.permissions = {"core:default", std::string(reference)};
        auto table =
            resolve_capabilities(app_lib::permission_catalogue(), std::span(&capability, 1));
        ASSERT_FALSE(table) << reference;
        EXPECT_NE(table.error().message.find("unknown permission " + std::string(reference)),
                  std::string::npos)
            << table.error().message;
        EXPECT_EQ(table.error().code, ErrorCode::InvalidConfiguration) << reference;
    }
}

TEST(ResolveCapabilities, RefusesAGroupThatContainsItself) {
    PermissionCatalogue catalogue;
    ServiceManifest& a = catalogue["a"];
    // The two groups refer to each other, so expansion runs from a:default to b:default and back
    // to a:default. Without a check for groups already being expanded, it would not end.
    a.default_group = {"default", "", {"b:default"}};
    ServiceManifest& b = catalogue["b"];
    b.default_group = {"default", "", {"a:default"}};
    // Initialized by position, so the order of the members in Capability matters: the last list is
    // the permissions, and "main" is the window label.
    const Capability capability{"c", true, {}, {"main"}, {}, {"a:default"}};
    auto table = resolve_capabilities(catalogue, std::span(&capability, 1));
    ASSERT_FALSE(table);
    EXPECT_NE(table.error().message.find("contains itself"), std::string::npos);
    EXPECT_EQ(table.error().code, ErrorCode::InvalidConfiguration);
}

TEST(ResolveCapabilities, SkipsRulesForOtherPlatformsAndNumbersScopes) {
    PermissionCatalogue catalogue;
    ServiceManifest& fs = catalogue["fs"];
    fs.default_group = {"default", "", {"allow-read", "allow-mac-only"}};
    PermissionRule read{"allow-read", {}, {}, {"read"}, {}, {}, {}};
    read.scope.allow = std::vector<nlohmann::json>{{{"path", "$HOME/*"}}};
    fs.rules.emplace("allow-read", read);
    // The default group names both rules, but this one is limited to macOS, so "reveal" must be
    // absent from the result. That expectation assumes a test host with another system.
    fs.rules.emplace(
        "allow-mac-only",
        PermissionRule{
            "allow-mac-only", {}, {}, {"reveal"}, {}, {}, std::vector<std::string>{"macOS"}});
    const Capability capability{"c", true, {}, {"main"}, {}, {"fs:default"}};

    auto table = resolve_capabilities(catalogue, std::span(&capability, 1));
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(keys_of(table->allowed), std::set<std::string>{"plugin:fs|read"});
    const GrantEntry& entry = table->allowed.at("plugin:fs|read").front();
    // The entry does not hold the scope itself but a key into command_scopes. Following that key
    // must lead back to the allow list given to the rule above.
    ASSERT_TRUE(entry.scope);
    ASSERT_TRUE(table->command_scopes.contains(*entry.scope));
    EXPECT_EQ(table->command_scopes.at(*entry.scope).allow, read.scope.allow);
}

TEST(ResolveCapabilities, GivesRemoteCapabilitiesRemoteEntries) {
    Capability capability = app_lib::main_capability();
    // With local access off and one address pattern, the capability must yield exactly one entry,
    // a remote one that keeps the pattern as written.
    capability.local = false;
    capability.remote_urls = {"https://*.example.com/*"};
    capability.permissions = {"shell:allow-open"};
    auto table = resolve_capabilities(app_lib::permission_catalogue(), std::span(&capability, 1));
    ASSERT_TRUE(table);
    const auto& entries = table->allowed.at("plugin:shell|open");
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.front().context.kind, CallOrigin::Kind::Remote);
    EXPECT_EQ(entries.front().context.url, "https://*.example.com/*");
}

TEST(LabelMatches, FollowsGlobRules) {
    struct Case {
        std::string_view pattern;
        std::string_view label;
        bool matches;
    };
    // A pattern has to cover the whole label, and case counts. A question mark stands for one
    // character, and an exclamation mark negates a bracket set, so "m[!a]in" refuses "main".
    const Case cases[] = {
        {"main", "main", true}, {"main", "main2", false},   {"main", "Main", false},
        {"main", "", false},    {"ma*", "main", true},      {"*", "anything", true},
        {"m?in", "main", true}, {"m[a-c]in", "main", true}, {"m[!a]in", "main", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " " << c.label;
    }
}

TEST(AddressMatches, TakesStarsAsAnyRunAndEverythingElseLiterally) {
    struct Case {
        std::string_view pattern;
        std::string_view address;
        bool matches;
    };
    // A star may take nothing and may run across slashes: in the third row it takes "a/b?c#d". The
    // question mark is literal here, unlike in label patterns, because it is an ordinary character
    // in an address.
    const Case cases[] = {
        {"https://example.com/", "https://example.com/", true},
        {"https://example.com/", "https://example.com/x", false},
        {"https://example.com/*", "https://example.com/a/b?c#d", true},
        {"https://*.example.com/*", "https://www.example.com/", true},
        {"https://*.example.com/*", "https://example.com/", false},
        {"https://*.example.com/*", "https://evil.com/.example.com/", true},
        {"*", "", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"https://example.com/?", "https://example.com/x", false},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(address_matches(c.pattern, c.address), c.matches)
            << c.pattern << " " << c.address;
    }
}

TEST(CheckAccess, AdmitsOnlyMatchingCallersAndNeverDeniedCommands) {
    GrantTable grants;
    // Matches by window label only. The empty webview list matches nothing, so a call from window
    // "other" is refused even when its webview is called "main".
    const GrantEntry main_local{CallOrigin::local(), {"main"}, {}, {}};
    grants.allowed["plugin:shell|open"] = {main_local};
    grants.allowed["plugin:window|close"] = {main_local};
    // The same entry stands in both maps, so the refusal expected below shows that a denial
    // outweighs a grant.
    grants.denied["plugin:window|close"] = {main_local};
    // The reverse case: no windows, only a webview pattern. Webview "view-1" is admitted in
    // whatever window it sits, while window "main" with webview "main" is not.
    grants.allowed["plugin:app|name"] = {GrantEntry{CallOrigin::local(), {}, {"view-*"}, {}}};
    grants.allowed["plugin:app|version"] = {
        GrantEntry{CallOrigin::remote("https://example.com/*"), {"main"}, {}, {}}};
    // The table is moved into the authority, so grants must not be read after this line.
    const PermissionAuthority authority({}, std::move(grants));

    struct Case {
        std::string_view command;
        std::string_view window;
        std::string_view webview;
        // Holds the caller's actual address, whereas the url in a remote grant is a pattern to
        // match it against.
        CallOrigin origin;
        bool granted;
    };
    const Case cases[] = {
        {"plugin:shell|open", "main", "main", CallOrigin::local(), true},
        {"plugin:shell|open", "other", "main", CallOrigin::local(), false},
        {"plugin:shell|open", "main", "main", CallOrigin::remote("https://example.com/"), false},
        {"plugin:window|close", "main", "main", CallOrigin::local(), false},
        {"plugin:shell|execute", "main", "main", CallOrigin::local(), false},
        {"plugin:app|name", "any", "view-1", CallOrigin::local(), true},
        {"plugin:app|name", "main", "main", CallOrigin::local(), false},
        {"plugin:app|version", "main", "main", CallOrigin::remote("https://example.com/p"), true},
        {"plugin:app|version", "main", "main", CallOrigin::remote("https://evil.com/p"), false},
        {"plugin:app|version", "main", "main", CallOrigin::local(), false},
    };
    for (const Case& c : cases) {
        // An empty result means refused, either because the command is denied or because no entry
        // fits the caller. A granted call gets the entries that matched, one in each of these
        // rows.
        const auto entries = authority.check_access(c.command, c.window, c.webview, c.origin);
        EXPECT_EQ(entries.has_value(), c.granted)
            << c.command << " " << c.window << " " << c.webview << " " << c.origin.url;
        if (entries) {
            EXPECT_EQ(entries->size(), 1U);
        }
    }
}

TEST(CheckAccess, AdmitsTheShippedTableForTheMainWindowOnly) {
    auto authority = app_lib::build_permission_authority();
    ASSERT_TRUE(authority);
    for (const std::string& command : expected_commands()) {
        EXPECT_TRUE((*authority)->check_access(command, "main", "main", CallOrigin::local()))
            << command;
        // Only the window label differs from the call above; the webview is still "main", which
        // must not be enough by itself.
        EXPECT_FALSE((*authority)->check_access(command, "second", "main", CallOrigin::local()))
            << command;
        // Here the labels are right and the origin is wrong: the shipped entries are local, so a
        // remote page shown in the main window gets none of these commands.
        EXPECT_FALSE(
            (*authority)
                ->check_access(command, "main", "main", CallOrigin::remote("https://example.com/")))
            << command;
    }
}

} // namespace
} // namespace runtime
