/*
 * Draws a key of 16 bytes from the system's entropy and writes it as 20 characters of Z85 text.
 */
#include "runtime/invocation_key.hpp"

#include "platform.hpp"

#include <array>

namespace runtime {

namespace {

constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
    "VWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(z85_alphabet.size() == 85);

constexpr std::size_t key_bytes = 16;

} // namespace

// Each four bytes, read big-endian, become five digits. A length that is no multiple of four gives
// an empty text, as empty input does.
std::string z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0) {
        return {};
    }
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        std::uint32_t group = (std::uint32_t{bytes[at]} << 24) |
                              (std::uint32_t{bytes[at + 1]} << 16) |
                              (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        std::array<char, 5> digits{};
        // Remainders come lowest digit first, so the array is filled from the back: the bytes 0,
        // 0, 0, 86 give "00011".
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            *digit = z85_alphabet[group % 85];
            group /= 85;
        }
        text.append(digits.data(), digits.size());
    }
    return text;
}

std::string draw_invocation_key() {
    std::array<std::uint8_t, key_bytes> bytes{};
    platform::fill_from_entropy(bytes);
    return z85_encode(bytes);
}

} // namespace runtime
