#pragma once

// A small asset table built in memory the way the packer builds the real one: every file
// Brotli-compressed, placed by the perfect-hash builder. Tests use it so they do not depend on
// the page's real (content-hashed) file names.

#include "perfect_hash.hpp"
#include "runtime/assets.hpp"

#include <brotli/encode.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace asset_fixture {

struct File {
    std::string key;
    std::string content;
};

inline std::vector<std::uint8_t> brotli(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
    std::vector<std::uint8_t> stream(size);
    const bool ok = BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                                          reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                          stream.data()) == BROTLI_TRUE;
    if (!ok) {
        throw std::runtime_error("cannot compress fixture");
    }
    stream.resize(size);
    return stream;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Holds the keys and streams that the table's entries point into, so it cannot be copied.
class Table {
  public:
    explicit Table(std::vector<File> files) {
        std::vector<std::string_view> keys;
        for (const File& file : files) {
            keys_.push_back(file.key);
            streams_.push_back(brotli(file.content));
        }
        for (const std::string& key : keys_) {
            keys.push_back(key);
        }
        auto hash = runtime::build_perfect_hash(keys);
        if (!hash) {
            throw std::runtime_error(hash.error().message);
        }
        hash_ = std::move(*hash);
        entries_.resize(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            entries_[hash_.slots[i]] = runtime::AssetEntry{keys_[i], streams_[i]};
        }
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Swaps the stored stream of one file, for example for a corrupt one.
    void replace_stream(std::string_view key, std::vector<std::uint8_t> stream) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key) {
                streams_[i] = std::move(stream);
                entries_[hash_.slots[i]].brotli = streams_[i];
                return;
            }
        }
        throw std::invalid_argument("no fixture file " + std::string(key));
    }

    [[nodiscard]] std::vector<std::uint8_t> stream(std::string_view key) const {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key) {
                return streams_[i];
            }
        }
        throw std::invalid_argument("no fixture file " + std::string(key));
    }

    [[nodiscard]] runtime::AssetTable table() const {
        return runtime::AssetTable(entries_, hash_.hash_key, hash_.displacements);
    }

  private:
    std::vector<std::string> keys_;
    std::vector<std::vector<std::uint8_t>> streams_;
    std::vector<runtime::AssetEntry> entries_;
    runtime::PerfectHash hash_;
};

inline constexpr std::string_view entry_document =
    "<!doctype html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"UTF-8\" />\n"
    "    <link rel=\"icon\" type=\"image/svg+xml\" href=\"/favicon.svg\" />\n"
    "    <title>basepage</title>\n"
    "    <script type=\"module\" crossorigin src=\"/assets/index-D1oxfW9g.js\"></script>\n"
    "    <link rel=\"stylesheet\" crossorigin href=\"/assets/index-BH4ujeMQ.css\">\n"
    "  </head>\n  <body>\n    <div id=\"root\"></div>\n  </body>\n</html>\n";
inline constexpr std::string_view bundle =
    "(function(){const e=document.getElementById(\"root\")})();\n";
inline constexpr std::string_view stylesheet = "/*! page styles */:root{--x:1}body{margin:0}\n";
// The icon opens with a comment, which sniffs as HTML: only serving it by name gives the right
// type.
inline constexpr std::string_view favicon =
    "<!-- page icon --> <svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"/>\n";
inline constexpr std::string_view logo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><title>logo</title></svg>\n";
inline constexpr std::string_view sprite =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><symbol id=\"sun\"/><symbol id=\"moon\"/></svg>\n";

// The six files of the page, with the same names as the shipped ones.
inline std::vector<File> page_files() {
    return {
        {"/assets/index-D1oxfW9g.js", std::string(bundle)},
        {"/tavroOVAMI.svg", std::string(logo)},
        {"/assets/index-BH4ujeMQ.css", std::string(stylesheet)},
        {"/index.html", std::string(entry_document)},
        {"/icons.svg", std::string(sprite)},
        {"/favicon.svg", std::string(favicon)},
    };
}

} // namespace asset_fixture
