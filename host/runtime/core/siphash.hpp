#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace runtime {

// SipHash's two round counts: rounds per 8-byte block, and rounds at finalisation.
struct SipRounds {
    int compression;
    int finalization;
};

inline constexpr SipRounds sip_1_3{1, 3};
inline constexpr SipRounds sip_2_4{2, 4};

// The two 64-bit output words of the 128-bit variant, in the order they are produced.
struct SipHash128 {
    std::uint64_t first;
    std::uint64_t second;
};

[[nodiscard]] std::uint64_t siphash_64(std::uint64_t k0, std::uint64_t k1,
                                       std::span<const std::uint8_t> data, SipRounds rounds);
[[nodiscard]] SipHash128 siphash_128(std::uint64_t k0, std::uint64_t k1,
                                     std::span<const std::uint8_t> data, SipRounds rounds);

// The hash the asset table is keyed by: SipHash-1-3, 128-bit output, k0 = 0.
[[nodiscard]] SipHash128 asset_key_hash(std::uint64_t hash_key, std::string_view key);

} // namespace runtime
