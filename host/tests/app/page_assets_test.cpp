/*
 * Checks the generated asset table against itself: looking up each entry's key must lead back to
 * that very entry, and its content must be readable.
 */
#include "lib/page_assets.hpp"

#include <gtest/gtest.h>

namespace {

// The table the build generated from the real page.
TEST(PageAssetTable, HoldsTheEntryDocumentAndFindsEveryKeyItHolds) {
    const runtime::AssetTable table = app_lib::page_asset_table();
    ASSERT_NE(table.find("/index.html"), nullptr);
    EXPECT_TRUE(table.get("/index.html").has_value());
    for (const runtime::AssetEntry& entry : table.entries()) {
        EXPECT_EQ(table.find(entry.key), &entry) << entry.key;
        EXPECT_TRUE(table.get(entry.key).has_value()) << entry.key;
    }
}

} // namespace
