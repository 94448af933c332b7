/*
 * Builds and reads a perfect hash: a fixed set of keys gets exactly as many slots as there are
 * keys, one for each. A key's hashes choose a bucket, and the bucket's displacement pair then
 * moves its keys to their slots. `build_perfect_hash` tries one hash key after another until every
 * bucket finds a pair. Lookup repeats the same arithmetic through `key_hashes` and
 * `displaced_slot`, so a change to either makes tables built earlier unreadable.
 */
#include "perfect_hash.hpp"

#include "siphash.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace runtime {
namespace {

// Hash keys are drawn from a fixed sequence so that a rebuild of the same files gives a
// byte-identical table.
constexpr std::uint64_t first_seed = 0x5eed'7ab1'e0f0'a55e;
constexpr int max_hash_keys = 1000;

// Moves `state` on with each call, so repeated calls walk through the sequence.
std::uint64_t next_hash_key(std::uint64_t& state) {
    // splitmix64: cheap, well mixed, and fully determined by its start.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Equal keys have equal hashes and would share a slot under every pair, so no hash key could ever
// work. Finding them first saves all the attempts and lets the error name the key.
std::optional<std::string_view> first_duplicate(std::span<const std::string_view> keys) {
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    const auto duplicate = std::adjacent_find(sorted.begin(), sorted.end());
    if (duplicate == sorted.end()) {
        return std::nullopt;
    }
    return *duplicate;
}

// The first displacement pair under which every key of the bucket lands in a free slot of its
// own, marking those slots taken; nothing if no pair fits.
std::optional<Displacement> place_bucket(const std::vector<std::size_t>& bucket,
                                         const std::vector<KeyHashes>& hashes,
                                         std::vector<bool>& taken,
                                         std::vector<std::size_t>& slots) {
    const std::size_t slot_count = taken.size();
    // Slots this bucket would use under the current pair. They stay out of `taken` until the whole
    // bucket fits, so a failed pair leaves nothing to undo.
    std::vector<std::size_t> tried;
    // Tries at most `slot_count` squared pairs, 100 for 10 slots. An empty bucket fits at once
    // with the pair 0, 0.
    for (std::uint32_t d1 = 0; d1 < slot_count; ++d1) {
        for (std::uint32_t d2 = 0; d2 < slot_count; ++d2) {
            const Displacement displacement{d1, d2};
            tried.clear();
            bool fits = true;
            for (const std::size_t key_index : bucket) {
                const std::size_t slot =
                    displaced_slot(hashes[key_index], displacement, slot_count);
                if (taken[slot] || std::find(tried.begin(), tried.end(), slot) != tried.end()) {
                    fits = false;
                    break;
                }
                tried.push_back(slot);
            }
            if (!fits) {
                continue;
            }
            // `tried` was filled in the order of `bucket`, so equal positions belong together.
            for (std::size_t i = 0; i < bucket.size(); ++i) {
                taken[tried[i]] = true;
                slots[bucket[i]] = tried[i];
            }
            return displacement;
        }
    }
    return std::nullopt;
}

std::optional<PerfectHash> try_hash_key(std::span<const std::string_view> keys,
                                        std::uint64_t hash_key) {
    // Rounds up, so that a last, partly filled group has a pair too: at 5 keys per pair, 11 keys
    // would get 3. No keys give no pairs, and the loops below then do nothing.
    const std::size_t pair_count =
        (keys.size() + keys_per_displacement - 1) / keys_per_displacement;
    std::vector<KeyHashes> hashes;
    hashes.reserve(keys.size());
    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        hashes.push_back(key_hashes(hash_key, keys[i]));
        buckets[hashes.back().g % pair_count].push_back(i);
    }

    // The fullest buckets are hardest to place, so they go first while most slots are free.
    std::vector<std::size_t> order(pair_count);
    for (std::size_t i = 0; i < pair_count; ++i) {
        order[i] = i;
    }
    // Stable, so that buckets of equal size keep their index order and the table comes out the
    // same with any standard library.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    PerfectHash result{hash_key, std::vector<Displacement>(pair_count, Displacement{0, 0}),
                       std::vector<std::size_t>(keys.size(), 0)};
    std::vector<bool> taken(keys.size(), false);
    for (const std::size_t bucket_index : order) {
        const auto displacement = place_bucket(buckets[bucket_index], hashes, taken, result.slots);
        // One bucket without a fitting pair spoils the whole attempt; the caller goes on with the
        // next hash key.
        if (!displacement) {
            return std::nullopt;
        }
        result.displacements[bucket_index] = *displacement;
    }
    return result;
}

} // namespace

// Uses both halves of the first word and the low half of the second.
KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key) {
    const SipHash128 hash = asset_key_hash(hash_key, key);
    return {static_cast<std::uint32_t>(hash.first >> 32), static_cast<std::uint32_t>(hash.first),
            static_cast<std::uint32_t>(hash.second)};
}

std::size_t displaced_slot(const KeyHashes& hashes, Displacement displacement,
                           std::size_t slot_count) {
    // Unsigned 32-bit arithmetic wraps, which is the "mod 2^32" of the scheme.
    const std::uint32_t mixed = displacement.d2 + hashes.f1 * displacement.d1 + hashes.f2;
    // With `d1` 2, `d2` 3, `f1` 10, `f2` 4 and 7 slots, the sum is 27 and the slot 6. `slot_count`
    // must not be zero.
    return mixed % slot_count;
}

// A key outside the set gets a slot as well, so the caller has to compare it with the key kept
// there. Neither `displacements` nor the slots may be empty, since both sizes are divisors.
std::size_t perfect_hash_slot(std::uint64_t hash_key, std::span<const Displacement> displacements,
                              std::size_t slot_count, std::string_view key) {
    const KeyHashes hashes = key_hashes(hash_key, key);
    return displaced_slot(hashes, displacements[hashes.g % displacements.size()], slot_count);
}

Result<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys) {
    if (const auto duplicate = first_duplicate(keys)) {
        return Error{"duplicate key: " + std::string(*duplicate), ErrorCode::InvalidValue};
    }
    std::uint64_t seed = first_seed;
    for (int attempt = 0; attempt < max_hash_keys; ++attempt) {
        if (auto result = try_hash_key(keys, next_hash_key(seed))) {
            return std::move(*result);
        }
    }
    return Error{"no perfect hash found for " + std::to_string(keys.size()) + " keys"};
}

} // namespace runtime
