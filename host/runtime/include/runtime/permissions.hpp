#pragma once

#include "runtime/call.hpp"
#include "runtime/result.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct PermissionScope {
    std::optional<std::vector<nlohmann::json>> allow;
    std::optional<std::vector<nlohmann::json>> deny;
};

struct PermissionRule {
    std::string identifier;
    std::optional<std::uint64_t> version;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    PermissionScope scope;
    std::optional<std::vector<std::string>> platforms;
};

struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

struct ServiceManifest {
    PermissionGroup default_group;
    std::map<std::string, PermissionRule> rules;
    std::map<std::string, PermissionGroup> groups;
    std::optional<nlohmann::json> global_scope_schema;
};

using PermissionCatalogue = std::map<std::string, ServiceManifest>;

struct GrantEntry {
    CallOrigin context;               // local, or remote with a URL pattern in `url`
    std::vector<std::string> windows; // glob patterns
    std::vector<std::string> webviews;
    std::optional<std::uint64_t> scope;
};

struct GrantTable {
    std::map<std::string, std::vector<GrantEntry>> allowed;
    std::map<std::string, std::vector<GrantEntry>> denied;
    std::map<std::uint64_t, PermissionScope> command_scopes;
    std::map<std::string, PermissionScope> global_scopes;
    bool app_commands = false;
};

// What a page of certain windows may do: the permission references it grants.
struct Capability {
    std::string identifier;
    bool local = true;
    std::vector<std::string> remote_urls;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;
};

// A window or web-view label against a glob pattern (fnmatch(3) rules).
[[nodiscard]] bool label_matches(std::string_view pattern, std::string_view label);

// A remote page address against a grant's address pattern. Supported: exact addresses and "*",
// which stands for any run of characters; every other character is literal.
[[nodiscard]] bool address_matches(std::string_view pattern, std::string_view address);

// The grant table that the capabilities resolve to against the catalogue.
[[nodiscard]] Result<GrantTable> resolve_capabilities(const PermissionCatalogue& catalogue,
                                                      std::span<const Capability> capabilities);

// The catalogue and the resolved grants, read-only after start-up, behind one lock.
class PermissionAuthority {
  public:
    PermissionAuthority(PermissionCatalogue catalogue, GrantTable grants);

    // The entries that admit the command for this caller, or nothing.
    [[nodiscard]] std::optional<std::vector<GrantEntry>>
    check_access(std::string_view command, std::string_view window, std::string_view webview,
                 const CallOrigin& origin) const;

    [[nodiscard]] const GrantTable& grants() const { return grants_; }

  private:
    PermissionCatalogue catalogue_;
    GrantTable grants_;
    std::unique_ptr<std::mutex> lock_ = std::make_unique<std::mutex>();
};

} // namespace runtime
