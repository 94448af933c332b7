/*
 * Checks siphash_64, siphash_128 and asset_key_hash against fixed expected values. The reference
 * tests build a counting message of each listed length, hash it under one shared key and compare
 * the result as hex text in output byte order. The 1-3 and asset name tests compare the two 64-bit
 * halves as numbers instead. The tests share only constants and helpers, so they can run in any
 * order.
 */
#include "siphash.hpp"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

// The reference vectors use the key 00 01 .. 0f and the messages 00, 00 01, .., of each length.
constexpr std::uint64_t reference_k0 = 0x0706050403020100ULL;
// Each half is eight key bytes read little-endian: 08 is the lowest byte of this word and 0f the
// highest. With the halves or their bytes swapped, the key would no longer be the one the vectors
// were made with.
constexpr std::uint64_t reference_k1 = 0x0f0e0d0c0b0a0908ULL;

// Length 0 gives an empty message, which the vectors include. Byte values would wrap to 00 from
// index 256 on; the longest message here is 63 bytes.
std::vector<std::uint8_t> reference_message(std::size_t length) {
    std::vector<std::uint8_t> message(length);
    for (std::size_t i = 0; i < length; ++i) {
        message[i] = static_cast<std::uint8_t>(i);
    }
    return message;
}

// The reference implementation prints its output as little-endian bytes.
std::string le_hex(std::initializer_list<std::uint64_t> words) {
    std::string hex;
    for (std::uint64_t word : words) {
        // The lowest byte goes first: 0x726fdb47dd0e0e31 becomes "310e0edd47db6f72". The zero
        // padding keeps a byte such as 0e two digits wide.
        for (int i = 0; i < 8; ++i) {
            // Two digits and the terminating null; the mask below keeps the value to one byte, so
            // it fits.
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x",
                          static_cast<unsigned>(word >> (8 * i)) & 0xff);
            hex += digits;
        }
    }
    return hex;
}

struct ReferenceVector {
    std::size_t length;
    std::string_view output;
};

// Lengths around the 8-byte block boundaries, where the tail handling can go wrong.
TEST(SipHash, MatchesTheReferenceVectorsOf24With64BitOutput) {
    const ReferenceVector vectors[] = {
        {0, "310e0edd47db6f72"},  {1, "fd67dc93c539f874"},  {2, "5a4fa9d909806c0d"},
        {3, "2d7efbd796666785"},  {7, "37d1018bf50002ab"},  {8, "6224939a79f5f593"},
        {9, "b0e4a90bdf82009e"},  {15, "e545be4961ca29a1"}, {16, "db9bc2577fcc2a3f"},
        {31, "42c341d8fa92d832"}, {63, "724506eb4c328a95"},
    };
    for (const auto& vector : vectors) {
        const auto message = reference_message(vector.length);
        EXPECT_EQ(le_hex({siphash_64(reference_k0, reference_k1, message, sip_2_4)}), vector.output)
            << "length " << vector.length;
    }
}

TEST(SipHash, MatchesTheReferenceVectorsOf24With128BitOutput) {
    const ReferenceVector vectors[] = {
        {0, "a3817f04ba25a8e66df67214c7550293"},  {1, "da87c1d86b99af44347659119b22fc45"},
        {2, "8177228da4a45dc7fca38bdef60affe4"},  {3, "9c70b60c5267a94e5f33b6b02985ed51"},
        {7, "a1f1ebbed8dbc153c0b84aa61ff08239"},  {8, "3b62a9ba6258f5610f83e264f31497b4"},
        {9, "264499060ad9baabc47f8b02bb6d71ed"},  {15, "5493e99933b0a8117e08ec0f97cfc3d9"},
        {16, "6ee2a4ca67b054bbfd3315bf85230577"}, {31, "2939b0183223fafc1723de4f52c43d35"},
        {63, "5150d1772f50834a503e069a973fbd7c"},
    };
    for (const auto& vector : vectors) {
        const auto message = reference_message(vector.length);
        const SipHash128 hash = siphash_128(reference_k0, reference_k1, message, sip_2_4);
        // The first word supplies the first 16 hex digits: for length 0, 0xe6a825ba047f81a3 gives
        // "a3817f04ba25a8e6".
        EXPECT_EQ(le_hex({hash.first, hash.second}), vector.output) << "length " << vector.length;
    }
}

struct WordVector {
    std::size_t length;
    std::uint64_t first;
    std::uint64_t second;
};

// No official vectors exist for 1-3 with 128-bit output; these were computed with a separate
// implementation that reproduces the official 2-4 vectors above.
TEST(SipHash, MatchesCrossCheckedVectorsOf13With128BitOutput) {
    // SipHash puts the leftover bytes and the length byte in its last block. Lengths 7, 15 and 63
    // leave seven bytes, which fill it; 0 and 8 leave none.
    const WordVector vectors[] = {
        {0, 0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL},
        {7, 0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL},
        {8, 0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL},
        {15, 0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL},
        {63, 0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL},
    };
    for (const auto& vector : vectors) {
        const auto message = reference_message(vector.length);
        const SipHash128 hash = siphash_128(reference_k0, reference_k1, message, sip_1_3);
        EXPECT_EQ(hash.first, vector.first) << "length " << vector.length;
        EXPECT_EQ(hash.second, vector.second) << "length " << vector.length;
    }
}

// The table's own keying: k0 = 0, k1 = the hash key, over the key's bytes with nothing added.
TEST(SipHash, KeysAssetNamesWithZeroAndTheTableHashKey) {
    struct Case {
        std::uint64_t hash_key;
        std::string_view key;
        std::uint64_t first;
        std::uint64_t second;
    };
    // "/index.html" stands under two hash keys with different results, so a hash that ignored the
    // hash key would fail.
    const Case cases[] = {
        {0, "", 0x2134935d61d9b40dULL, 0xb91c5ed031fb3303ULL},
        {0, "/index.html", 0xecabb3e71ab20ea2ULL, 0x79047665bb50211aULL},
        {0x0123456789abcdefULL, "/index.html", 0x1f0beca239ce646fULL, 0x50d1a7d8ddc964b6ULL},
        {0x0123456789abcdefULL, "/assets/index-D1oxfW9g.js", 0x86580c19a0b0ffe6ULL,
         0x85244283766f58c9ULL},
    };
    for (const auto& c : cases) {
        const SipHash128 hash = asset_key_hash(c.hash_key, c.key);
        EXPECT_EQ(hash.first, c.first) << c.key;
        EXPECT_EQ(hash.second, c.second) << c.key;
    }
}

} // namespace
} // namespace runtime
