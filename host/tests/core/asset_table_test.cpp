/*
 * Tests finding and decompressing stored files through AssetTable. Each test with files builds a
 * fixture that compresses them and places them by perfect hash, then takes a table from it; the
 * fixture has to outlive the table, whose entries point into it. find() answers whether a key is
 * stored and get() gives the content, so a missing key can be told from a broken stream.
 */
#include "asset_fixture.hpp"
#include "runtime/assets.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

using asset_fixture::bytes_of;
using namespace std::literals;

TEST(AssetTable, FindsEveryStoredKeyAtItsOwnEntry) {
    const asset_fixture::Table fixture(asset_fixture::page_files());
    const AssetTable table = fixture.table();
    for (const auto& file : asset_fixture::page_files()) {
        const AssetEntry* entry = table.find(file.key);
        ASSERT_NE(entry, nullptr) << file.key;
        EXPECT_EQ(entry->key, file.key);
        EXPECT_EQ(table.get(file.key), bytes_of(file.content)) << file.key;
    }
}

// Keys are compared byte for byte: nothing is normalised and there is no probing.
TEST(AssetTable, FindsNothingForKeysThatAreNotStoredExactly) {
    const asset_fixture::Table fixture(asset_fixture::page_files());
    const AssetTable table = fixture.table();
    const std::string_view absent[] = {
        "/missing.js",      "/Index.html",  "/INDEX.HTML",  "/index.htm", "/index.html/",
        "index.html",       "//index.html", "/index.html ", "",           "/",
        "/favicon.svg\0"sv,
    };
    // The last key ends in a null character that the sv literal keeps, so it has 13 characters
    // against the 12 of the stored "/favicon.svg".
    for (const std::string_view key : absent) {
        EXPECT_EQ(table.find(key), nullptr) << key;
        EXPECT_FALSE(table.get(key).has_value()) << key;
    }
}

TEST(AssetTable, AnEmptyTableFindsNothing) {
    // There is no entry and no displacement to index, so the lookup has to answer without reading
    // either.
    const AssetTable table({}, 0, {});
    EXPECT_EQ(table.find("/index.html"), nullptr);
    EXPECT_FALSE(table.get("/index.html").has_value());
}

// The output buffer starts at the compressed size, so a file that compresses well must grow it
// many times over.
TEST(AssetTable, DecompressesFilesFarLargerThanTheirStream) {
    std::string large;
    for (int i = 0; i < 20000; ++i) {
        large += "line " + std::to_string(i % 7) + " of a repetitive stylesheet\n";
    }
    const asset_fixture::Table fixture({{"/index.html", "<p>"}, {"/big.css", large}});
    // Guards the test's own premise: 20000 lines of 34 bytes are 680000 bytes, so the stream must
    // stay below 6800.
    ASSERT_LT(fixture.stream("/big.css").size() * 100, large.size());
    EXPECT_EQ(fixture.table().get("/big.css"), bytes_of(large));
}

TEST(AssetTable, ABrokenStreamIsFoundButGivesNothing) {
    const std::vector<std::uint8_t> good = asset_fixture::brotli(asset_fixture::bundle);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> stream;
    };
    // One byte too few and one byte too many are both broken: a stream has to end exactly where
    // the stored bytes end.
    const std::vector<Case> cases{
        {"empty", {}},
        {"cut short", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
        {"last byte missing", {good.begin(), good.end() - 1}},
        {"not brotli", bytes_of("this is plain text, not a stream")},
        {"stray bytes after the end",
         [&] {
             auto stream = good;
             stream.push_back(0x00);
             return stream;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asset_fixture::Table fixture(asset_fixture::page_files());
        // Only the stream changes, while key and slot stay, so find() still succeeds where get()
        // gives nothing.
        fixture.replace_stream("/assets/index-D1oxfW9g.js", c.stream);
        const AssetTable table = fixture.table();
        EXPECT_NE(table.find("/assets/index-D1oxfW9g.js"), nullptr);
        EXPECT_FALSE(table.get("/assets/index-D1oxfW9g.js").has_value());
        // One broken stream must not affect the other files of the table.
        EXPECT_EQ(table.get("/favicon.svg"), bytes_of(asset_fixture::favicon));
    }
}

} // namespace
} // namespace runtime
