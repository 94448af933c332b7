#include "content_type.hpp"
#include "percent_decode.hpp"
#include "runtime/assets.hpp"
#include "utf8.hpp"

#include <array>

namespace runtime {
namespace {

// k(x): the table's keys all begin with "/".
std::string as_key(std::string_view name) {
    return name.starts_with('/') ? std::string(name) : "/" + std::string(name);
}

// p of the lookup: without one trailing "/", percent-decoded, the entry document when empty,
// and without one leading "/". Nothing else is normalised: the table is the only thing that
// can be reached, so "." and ".." need no special care.
std::string requested_name(std::string_view path) {
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::string name = to_valid_utf8(percent_decode(path));
    if (name.empty()) {
        return "index.html";
    }
    if (name.starts_with('/')) {
        name.erase(0, 1);
    }
    return name;
}

struct FoundAsset {
    std::string key;
    std::vector<std::uint8_t> bytes;
};

std::optional<FoundAsset> find_with_fallbacks(const AssetTable& table, const std::string& name) {
    const std::array candidates{as_key(name), as_key(name + ".html"), as_key(name + "/index.html"),
                                as_key("index.html")};
    for (const std::string& key : candidates) {
        // A stream that fails to decompress counts as absent, so the next key is tried.
        if (auto bytes = table.get(key)) {
            return FoundAsset{key, std::move(*bytes)};
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> as_valid_utf8(const std::vector<std::uint8_t>& bytes) {
    const std::string text =
        to_valid_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return {text.begin(), text.end()};
}

} // namespace

Result<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path) {
    const std::string name = requested_name(path);
    auto found = find_with_fallbacks(table, name);
    if (!found) {
        return Error{"asset not found: " + name, ErrorCode::NotFound};
    }
    if (found->key.ends_with(".html")) {
        found->bytes = as_valid_utf8(found->bytes);
    }
    std::string content_type(content_type_for(name, found->bytes));
    return ResolvedAsset{std::move(found->bytes), std::move(content_type), std::nullopt};
}

} // namespace runtime
