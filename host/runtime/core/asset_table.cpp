#include "perfect_hash.hpp"
#include "runtime/assets.hpp"

#include <algorithm>
#include <brotli/decode.h>
#include <memory>

namespace runtime {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Decodes one whole stream into a fresh buffer. The buffer starts at the compressed size and
// doubles when full. A stream that is corrupt, cut short or followed by stray bytes gives
// nothing: serving half a file would be worse than falling back.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
    const DecoderPtr decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> output(std::max<std::size_t>(stream.size(), 1));
    std::size_t written = 0;
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    for (;;) {
        std::size_t available_out = output.size() - written;
        std::uint8_t* next_out = output.data() + written;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        written = static_cast<std::size_t>(next_out - output.data());
        switch (result) {
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            output.resize(output.size() * 2);
            break;
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0) {
                return std::nullopt;
            }
            output.resize(written);
            return output;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace

const AssetEntry* AssetTable::find(std::string_view key) const {
    if (entries_.empty() || displacements_.empty()) {
        return nullptr;
    }
    const std::size_t slot = perfect_hash_slot(hash_key_, displacements_, entries_.size(), key);
    const AssetEntry& entry = entries_[slot];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return decompress(entry->brotli);
}

} // namespace runtime
