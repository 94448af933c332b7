/*
 * Computes SipHash with a 64-bit or 128-bit result and a round count chosen by the caller. The two
 * key words seed a four-word state, the data is absorbed in 8-byte blocks, and each width then
 * alters v2, runs the finalisation rounds and folds the state into its output. The asset-table
 * hash is a thin wrapper over the 128-bit form.
 */
#include "siphash.hpp"

#include <bit>

namespace runtime {
namespace {

struct SipState {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void rounds(int count) {
        for (int i = 0; i < count; ++i) {
            round();
        }
    }

    void absorb(std::uint64_t word, int compression_rounds) {
        v3 ^= word;
        rounds(compression_rounds);
        v0 ^= word;
    }

    [[nodiscard]] std::uint64_t folded() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Little-endian regardless of the host, so the hash (and the table built from it) is portable.
std::uint64_t load_le(std::span<const std::uint8_t> bytes) {
    // Takes at most 8 bytes, as a shift of 64 or more is undefined. The bytes 01 02 give 0x0201,
    // and an empty span gives 0.
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        word |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return word;
}

// Initialisation and compression, shared by both output widths. The 128-bit variant marks
// itself by 0xee in v1 so that its first word differs from the 64-bit hash.
SipState compress(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data,
                  SipRounds rounds, bool wide) {
    SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
                   k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    if (wide) {
        state.v1 ^= 0xee;
    }
    // For 20 bytes, full is 16: two whole blocks, then 4 bytes left for the last word.
    const std::size_t full = data.size() - data.size() % 8;
    for (std::size_t offset = 0; offset < full; offset += 8) {
        state.absorb(load_le(data.subspan(offset, 8)), rounds.compression);
    }
    // At most 7 bytes remain, so the top byte is free for the length, of which the shift keeps
    // only the low 8 bits. This word is absorbed even when no bytes remain.
    const std::uint64_t last = load_le(data.subspan(full)) | (std::uint64_t{data.size()} << 56);
    state.absorb(last, rounds.compression);
    return state;
}

} // namespace

std::uint64_t siphash_64(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data,
                         SipRounds rounds) {
    SipState state = compress(k0, k1, data, rounds, false);
    state.v2 ^= 0xff;
    state.rounds(rounds.finalization);
    return state.folded();
}

SipHash128 siphash_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data,
                       SipRounds rounds) {
    SipState state = compress(k0, k1, data, rounds, true);
    state.v2 ^= 0xee;
    state.rounds(rounds.finalization);
    const std::uint64_t first = state.folded();
    // The second word carries on from the state that gave the first, so the order of these steps
    // fixes the result.
    state.v1 ^= 0xdd;
    state.rounds(rounds.finalization);
    return {first, state.folded()};
}

SipHash128 asset_key_hash(std::uint64_t hash_key, std::string_view key) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
    return siphash_128(0, hash_key, {bytes, key.size()}, sip_1_3);
}

} // namespace runtime
