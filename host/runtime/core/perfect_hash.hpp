#pragma once

#include "runtime/assets.hpp"
#include "runtime/result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace runtime {

// The three 32-bit parts of a key's hash that the compress-hash-displace scheme uses: g picks
// the displacement pair, f1 and f2 are displaced by it.
struct KeyHashes {
    std::uint32_t g;
    std::uint32_t f1;
    std::uint32_t f2;
};

[[nodiscard]] KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key);

// ((d2 + f1 * d1 + f2) mod 2^32) mod slot_count; slot_count must not be zero.
[[nodiscard]] std::size_t displaced_slot(const KeyHashes& hashes, Displacement displacement,
                                         std::size_t slot_count);

// The only slot `key` can occupy; displacements and slot_count must not be empty or zero.
[[nodiscard]] std::size_t perfect_hash_slot(std::uint64_t hash_key,
                                            std::span<const Displacement> displacements,
                                            std::size_t slot_count, std::string_view key);

// Keys per displacement pair: six keys share two pairs.
inline constexpr std::size_t keys_per_displacement = 5;

struct PerfectHash {
    std::uint64_t hash_key = 0;
    std::vector<Displacement> displacements;
    // slots[i] is the slot of the i-th key given to the builder; all slots differ.
    std::vector<std::size_t> slots;
};

// Chooses a hash key and displacements that place every key in its own slot. Deterministic:
// the same keys always give the same result. Fails on duplicate keys.
[[nodiscard]] Result<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys);

} // namespace runtime
