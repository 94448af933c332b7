#pragma once

#include "runtime/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

// One page file as the build step stored it: its key ("/index.html") and one Brotli stream.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
};

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

// The compiled-in page files: a compress-hash-displace perfect hash over read-only data that
// lives in the executable. The table only references that data; nothing is copied.
class AssetTable {
  public:
    AssetTable(std::span<const AssetEntry> entries, std::uint64_t hash_key,
               std::span<const Displacement> displacements)
        : entries_(entries), hash_key_(hash_key), displacements_(displacements) {}

    // The stored entry for exactly this key, or null.
    [[nodiscard]] const AssetEntry* find(std::string_view key) const;
    // The decompressed bytes; nothing when the key is absent or its stream is corrupt.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    [[nodiscard]] std::span<const AssetEntry> entries() const { return entries_; }

  private:
    std::span<const AssetEntry> entries_;
    std::uint64_t hash_key_;
    std::span<const Displacement> displacements_;
};

struct ResolvedAsset {
    std::vector<std::uint8_t> bytes;
    std::string content_type;
    std::optional<std::string> content_security_policy;
};

// The requested path (already cut from the address) to a file of the table, with its fallbacks.
[[nodiscard]] Result<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct PageRequest {
    std::string url;
    std::string method;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

struct PageResponse {
    int status = 200;
    // Always holds Content-Type; backends that keep the type apart from the headers read it here.
    std::string content_type;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

// The requested path of a page address: cut at the first "?" or "#", with the origin removed
// from the front. An address outside the origin gives the empty path (the entry document).
[[nodiscard]] std::string_view request_path(std::string_view url, std::string_view origin);

// Answers one request on the page scheme. `origin` is the page origin ("apphost://localhost").
[[nodiscard]] PageResponse serve_page_request(const AssetTable& table, std::string_view origin,
                                              const PageRequest& request);

} // namespace runtime
