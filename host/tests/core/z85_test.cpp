/*
 * Pins the Z85 encoder to known texts and to an empty answer for lengths it cannot group, then
 * holds a drawn invocation key to the length and alphabet of such a text.
 */
#include "runtime/invocation_key.hpp"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU"
    "VWXYZ.-:+=^!/*?&<>()[]{}@%$#";

struct EncodeCase {
    std::vector<std::uint8_t> bytes;
    std::string_view text;
};

TEST(Z85, EncodesWholeGroupsOfFourBytesBigEndian) {
    // Four bytes form one number, written as five base-85 digits, highest first: 0x55 is 85, or 1
    // * 85 + 0, hence "00010".
    const EncodeCase cases[] = {
        // ZeroMQ's published Z85 test vector.
        {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
        {{}, ""},
        {{0x00, 0x00, 0x00, 0x00}, "00000"},
        {{0x00, 0x00, 0x00, 0x55}, "00010"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(z85_encode(c.bytes), c.text) << c.text;
    }
}

TEST(Z85, GivesNoTextForLengthsThatAreNotAMultipleOfFour) {
    // 15 and 17 lie on either side of 16, which does divide into groups; the refusal looks the
    // same as the text for no bytes.
    for (std::size_t length : {1U, 3U, 5U, 15U, 17U}) {
        const std::vector<std::uint8_t> bytes(length, 0x41);
        EXPECT_EQ(z85_encode(bytes), "") << length;
    }
}

TEST(InvocationKey, IsTwentyZ85CharactersAndFreshForEachDraw) {
    const std::string first = draw_invocation_key();
    const std::string second = draw_invocation_key();
    for (const std::string& key : {first, second}) {
        // Twenty characters are four groups of five, the length 16 bytes encode to.
        ASSERT_EQ(key.size(), 20U);
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) {
            return z85_alphabet.find(c) != std::string_view::npos;
        })) << key;
    }
    EXPECT_NE(first, second);
}

} // namespace
} // namespace runtime
