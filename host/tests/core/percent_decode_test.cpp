/*
 * Checks two byte-level text functions against tables of input and expected output. percent_decode
 * must turn a percent sign and two hex digits into one raw byte, valid UTF-8 or not, while
 * to_valid_utf8 must swap ill-formed bytes for U+FFFD and keep the rest.
 */
#include "percent_decode.hpp"
#include "utf8.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace runtime {
namespace {

using namespace std::literals;

// A zero byte in a row needs the sv suffix: without it the view would end before that byte and
// compare as empty.
struct TextCase {
    std::string_view input;
    std::string_view output;
};

TEST(PercentDecode, DecodesTwoHexDigitsAndLeavesAnyOtherPercentAlone) {
    const TextCase cases[] = {
        {"", ""},
        {"/favicon.svg", "/favicon.svg"},
        {"/fav%69con.svg", "/favicon.svg"},
        {"%2F%2f", "//"},
        {"%c3%A9", "\xC3\xA9"},
        {"%FF", "\xFF"},
        {"%00", "\0"sv},
        {"a+b", "a+b"},
        {"%", "%"},
        {"%4", "%4"},
        {"%4g", "%4g"},
        {"%g4", "%g4"},
        {"%%41", "%A"},
        {"%2541", "%41"},
        {"ab%", "ab%"},
        {"ab%4", "ab%4"},
    };
    // The result is not decoded again: in "%2541" the "%25" becomes a percent sign and "41" stays,
    // which gives "%41" and not "A".
    for (const TextCase& c : cases) {
        EXPECT_EQ(percent_decode(c.input), c.output) << c.input;
    }
}

TEST(ToValidUtf8, ReplacesEachMaximalIllFormedSequenceWithOneReplacement) {
    struct Utf8Case {
        std::string_view input;
        // Owned, because rows build it with r + r, and a view of that temporary would dangle.
        std::string output;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\0"sv, std::string(1, '\0')},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // A byte that cannot start a sequence.
        {"\x80", r},
        {"\xBF", r},
        {"\xFF", r},
        {"\xF5\x80\x80\x80", r + r + r + r},
        // Overlong forms, surrogates and values above U+10FFFF fail at the second byte.
        {"\xC0\x80", r + r},
        {"\xC1\xBF", r + r},
        {"\xE0\x80\x80", r + r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF0\x80\x80\x80", r + r + r + r},
        {"\xF4\x90\x80\x80", r + r + r + r},
        // A valid start cut short is one replacement, and what follows is read afresh.
        {"\xE2\x82", r},
        {"\xE2\x82x", r + "x"},
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98\xC3\xA9", r + "\xC3\xA9"},
        {"\xC3(", r + "("},
        {"a\xC3", "a" + r},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.input), c.output);
    }
}

} // namespace
} // namespace runtime
