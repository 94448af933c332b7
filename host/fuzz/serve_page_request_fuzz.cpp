// Any address the web view may ask for on the page scheme, answered from the real packed page
// table. What must hold for every one:
// - the answer is 200 with the bytes of one of the table's files, or 500 with
//   "asset not found: " + the requested name, and nothing else: no byte from outside the table;
// - the headers are exactly Access-Control-Allow-Origin (the page origin) and Content-Type;
// - which file is served follows the lookup order, checked here against a plain list of the
//   table's keys rather than its perfect hash;
// - the method, headers and body of the request change nothing.
// Each address is served twice: by the shipped table, and by the same files with the entry
// document's stream cut short, so the fallbacks run out and the 500 answer is reached too.

#include "fuzz_support.hpp"
#include "lib/page_assets.hpp"
#include "perfect_hash.hpp"
#include "runtime/assets.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view origin = "apphost://localhost";
constexpr std::string_view entry_key = "/index.html";
constexpr std::string_view not_found_prefix = "asset not found: ";

// One table together with what a correct answer may contain.
struct Served {
    runtime::AssetTable table;
    // Every key whose stream decompresses, with its bytes: the only bodies a 200 may carry.
    std::map<std::string, Bytes, std::less<>> files;
};

// The shipped entries with the entry document's stream cut in half, placed by a fresh perfect
// hash over the same keys. The streams stay where the executable keeps them.
struct BrokenEntry {
    std::vector<runtime::AssetEntry> entries;
    runtime::PerfectHash hash;
};

Bytes decompressed(const runtime::AssetTable& table, std::string_view key) {
    auto bytes = table.get(key);
    require(bytes.has_value(), "a shipped file does not decompress");
    return std::move(*bytes);
}

const Served& shipped() {
    static const Served served = [] {
        Served result{app_lib::page_asset_table(), {}};
        for (const runtime::AssetEntry& entry : result.table.entries()) {
            result.files.emplace(std::string(entry.key), decompressed(result.table, entry.key));
        }
        require(result.files.contains(entry_key), "the shipped table has no entry document");
        return result;
    }();
    return served;
}

const Served& without_entry_document() {
    static const BrokenEntry broken = [] {
        BrokenEntry result;
        std::vector<std::string_view> keys;
        for (const runtime::AssetEntry& entry : shipped().table.entries()) {
            keys.push_back(entry.key);
        }
        auto hash = runtime::build_perfect_hash(keys);
        require(hash.ok(), "cannot place the shipped keys again");
        result.hash = std::move(hash).value();
        result.entries.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            runtime::AssetEntry entry = shipped().table.entries()[i];
            if (entry.key == entry_key) {
                entry.brotli = entry.brotli.first(entry.brotli.size() / 2);
            }
            result.entries[result.hash.slots[i]] = entry;
        }
        return result;
    }();
    static const Served served = [] {
        Served result{
            runtime::AssetTable(broken.entries, broken.hash.hash_key, broken.hash.displacements),
            shipped().files};
        result.files.erase(result.files.find(entry_key));
        require(!result.table.get(entry_key).has_value(), "a cut stream still decompresses");
        return result;
    }();
    return served;
}

// Percent-decoding as the lookup rules state it, written apart from the code under test.
std::string percent_decoded(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 &&
            digit(text[i + 2]) >= 0) {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The requested name p of an address, or nothing when decoding leaves bytes that are not
// UTF-8 (their replacement is the code under test's business; only the weaker checks apply).
std::optional<std::string> requested_name(std::string_view url) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (path.starts_with(origin)) {
        path.remove_prefix(origin.size());
    } else {
        path = {};
    }
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::string name = percent_decoded(path);
    if (!fuzz::is_valid_utf8(name)) {
        return std::nullopt;
    }
    if (name.empty()) {
        return "index.html";
    }
    if (name.starts_with('/')) {
        name.erase(0, 1);
    }
    return name;
}

std::string as_key(const std::string& name) {
    return name.starts_with('/') ? name : "/" + name;
}

// The first of the four lookups that finds a file that decompresses, or nothing.
std::optional<std::string> expected_key(const Served& served, const std::string& name) {
    for (const std::string& key : {as_key(name), as_key(name + ".html"),
                                   as_key(name + "/index.html"), as_key("index.html")}) {
        if (served.files.contains(key)) {
            return key;
        }
    }
    return std::nullopt;
}

bool has_control_character(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

void check_answer(const Served& served, std::string_view url,
                  const runtime::PageResponse& response) {
    require(response.headers.size() == 2, "the answer has other headers than the two");
    require(response.headers[0].first == "Access-Control-Allow-Origin" &&
                response.headers[0].second == origin,
            "the first header is not the page origin's allowance");
    require(response.headers[1].first == "Content-Type" &&
                response.headers[1].second == response.content_type,
            "the second header is not the content type");
    require(!response.content_type.empty() && !has_control_character(response.content_type),
            "the content type is empty or could break the header");

    const std::optional<std::string> name = requested_name(url);
    if (response.status == 200) {
        const auto found =
            std::find_if(served.files.begin(), served.files.end(),
                         [&](const auto& file) { return file.second == response.body; });
        require(found != served.files.end(), "a 200 body is not one of the table's files");
        if (name) {
            const auto key = expected_key(served, *name);
            require(key.has_value(), "a 200 answer where every lookup had to fail");
            require(served.files.at(*key) == response.body, "the lookup order was not followed");
            if (name->ends_with(".svg")) {
                require(response.content_type == "image/svg+xml",
                        "an .svg name is not served as SVG");
            } else if (*key == entry_key) {
                // The shipped entry document opens with a doctype, so sniffing names it HTML.
                require(response.content_type == "text/html", "the entry document is not HTML");
            }
        }
        return;
    }

    require(response.status == 500, "the status is neither 200 nor 500");
    require(response.content_type == "text/plain", "a failure is not plain text");
    const std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                                response.body.size());
    require(body.starts_with(not_found_prefix), "a failure does not say the asset was not found");
    require(fuzz::is_valid_utf8(body), "a failure text is not UTF-8");
    require(!served.files.contains(entry_key), "a failure although the entry document is there");
    if (name) {
        require(!expected_key(served, *name).has_value(),
                "a failure although a lookup finds a file");
        require(body.substr(not_found_prefix.size()) == *name,
                "a failure does not name the requested path");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(fuzz::as_text(data, size));
    for (const Served* served : {&shipped(), &without_entry_document()}) {
        const runtime::PageResponse plain =
            runtime::serve_page_request(served->table, origin, {url, "GET", {}, {}});
        check_answer(*served, url, plain);

        // Only the address is read: another method, a range and a body change nothing.
        const runtime::PageResponse other = runtime::serve_page_request(
            served->table, origin,
            {url, "POST", {{"Range", "bytes=0-1"}}, Bytes(data, data + size)});
        require(other.status == plain.status && other.headers == plain.headers &&
                    other.content_type == plain.content_type && other.body == plain.body,
                "the method, headers or body changed the answer");
    }
    return 0;
}
