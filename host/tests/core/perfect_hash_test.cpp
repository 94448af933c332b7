/*
 * Builds perfect hash tables over several key sets and checks that each key gets a slot of its
 * own, which a lookup through the stored hash key and displacements finds again. Further tests fix
 * the number of displacement pairs, repeatable output, the refusal of duplicates, and the 32-bit
 * arithmetic that turns a key's hash into a slot.
 */
#include "perfect_hash.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

struct KeySet {
    std::string name;
    std::vector<std::string> keys;
};

std::vector<std::string> numbered_keys(std::size_t count) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
    }
    return keys;
}

std::vector<KeySet> key_sets() {
    return {
        {"shipped page",
         {"/assets/index-D1oxfW9g.js", "/tavroOVAMI.svg", "/assets/index-BH4ujeMQ.css",
          "/index.html", "/icons.svg", "/favicon.svg"}},
        {"one key", {"/index.html"}},
        {"two keys", {"/index.html", "/favicon.svg"}},
        {"differ only in case", {"/index.html", "/INDEX.html", "/Index.html", "/index.HTML"}},
        {"empty and odd keys", {"", "/", "//", "/caf\xC3\xA9.svg", "/a b", "/\xFF"}},
        {"exactly one pair", numbered_keys(5)},
        {"just over one pair", numbered_keys(6)},
        {"eleven", numbered_keys(11)},
        {"a hundred", numbered_keys(100)},
    };
}

// The views point into the caller's strings, so the vector passed in must outlive both the result
// and its use.
std::vector<std::string_view> views(const std::vector<std::string>& keys) {
    return {keys.begin(), keys.end()};
}

TEST(PerfectHash, PlacesEveryKeyInItsOwnSlotThatLookupFindsAgain) {
    for (const KeySet& set : key_sets()) {
        SCOPED_TRACE(set.name);
        const auto keys = views(set.keys);
        const auto hash = build_perfect_hash(keys);
        ASSERT_TRUE(hash.ok()) << hash.error().message;

        // Division rounded up, so a last, partly filled group still gets a pair: at five keys to a
        // pair, 6 keys give (6 + 4) / 5 = 2.
        const std::size_t expected_pairs =
            (keys.size() + keys_per_displacement - 1) / keys_per_displacement;
        EXPECT_EQ(hash->displacements.size(), expected_pairs);
        ASSERT_EQ(hash->slots.size(), keys.size());

        // As many distinct slots as keys, each below the key count, means that no slot is left
        // empty.
        std::set<std::size_t> used;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_LT(hash->slots[i], keys.size());
            EXPECT_TRUE(used.insert(hash->slots[i]).second) << "slot shared by " << keys[i];
            EXPECT_EQ(perfect_hash_slot(hash->hash_key, hash->displacements, keys.size(), keys[i]),
                      hash->slots[i])
                << keys[i];
        }
    }
}

TEST(PerfectHash, SixKeysShareTwoDisplacementPairs) {
    // Copies the key list, since the temporary that key_sets() returns is gone after this
    // statement and the views need living strings.
    const auto names = key_sets().front().keys;
    const auto keys = views(names);
    const auto hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash.ok());
    EXPECT_EQ(hash->displacements.size(), 2u);
}

TEST(PerfectHash, GivesTheSameTableForTheSameKeys) {
    const auto names = numbered_keys(30);
    const auto keys = views(names);
    const auto first = build_perfect_hash(keys);
    const auto second = build_perfect_hash(keys);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->hash_key, second->hash_key);
    EXPECT_EQ(first->slots, second->slots);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the first
    // one's size.
    ASSERT_EQ(first->displacements.size(), second->displacements.size());
    for (std::size_t i = 0; i < first->displacements.size(); ++i) {
        EXPECT_EQ(first->displacements[i].d1, second->displacements[i].d1);
        EXPECT_EQ(first->displacements[i].d2, second->displacements[i].d2);
    }
}

TEST(PerfectHash, RefusesDuplicateKeys) {
    const std::vector<std::string_view> keys{"/index.html", "/favicon.svg", "/index.html"};
    const auto hash = build_perfect_hash(keys);
    ASSERT_FALSE(hash.ok());
    EXPECT_EQ(hash.error().message, "duplicate key: /index.html");
}

TEST(PerfectHash, SplitsTheHashIntoItsThreeParts) {
    // SipHash-1-3-128 of "/index.html" under this key is 0x1f0beca239ce646f, 0x50d1a7d8ddc964b6.
    const KeyHashes hashes = key_hashes(0x0123456789abcdefULL, "/index.html");
    // g is the upper half of the first 64-bit word, f1 its lower half, and f2 the lower half of
    // the second word, whose upper half 0x50d1a7d8 goes unused.
    EXPECT_EQ(hashes.g, 0x1f0beca2u);
    EXPECT_EQ(hashes.f1, 0x39ce646fu);
    EXPECT_EQ(hashes.f2, 0xddc964b6u);
}

TEST(PerfectHash, DisplacesModuloTwoToThe32BeforeTheSlotCount) {
    struct Case {
        KeyHashes hashes;
        Displacement displacement;
        std::size_t slot_count;
        std::size_t slot;
    };
    // The wrapping rows would give another slot in wider arithmetic. In the fourth, 2 + 0xffffffff
    // is 2^32 + 1, which wraps to 1 and so gives slot 1, while the unwrapped sum modulo 10 would
    // be 7.
    const Case cases[] = {
        {{0, 10, 3}, {0, 0}, 6, 3},                // f2 alone
        {{0, 10, 3}, {2, 5}, 6, (5 + 20 + 3) % 6}, // d2 + f1 * d1 + f2
        {{0, 0x80000000u, 1}, {2, 0}, 7, 1},       // f1 * d1 wraps to 0
        {{0, 0xffffffffu, 0}, {1, 2}, 10, 1},      // 2 + (2^32 - 1) wraps to 1
        {{0, 0xffffffffu, 0xffffffffu}, {0, 0}, 6, 0xffffffffu % 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displaced_slot(c.hashes, c.displacement, c.slot_count), c.slot)
            << c.hashes.f1 << " " << c.hashes.f2;
    }
}

} // namespace
} // namespace runtime
