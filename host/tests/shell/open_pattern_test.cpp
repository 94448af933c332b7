#include "shell/open_address.hpp"
#include "shell/open_pattern.hpp"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace services::shell {
namespace {

using nlohmann::json;
using namespace std::literals;

struct AddressCase {
    std::string_view address;
    bool matches;
};

OpenPattern compiled_default() {
    auto pattern = OpenPattern::search(std::string(default_open_pattern));
    EXPECT_TRUE(pattern.ok()) << (pattern.ok() ? "" : pattern.error().message);
    return std::move(pattern).value();
}

// The pattern's text reaches the page in refusals, so it is written out rather than built from
// the list of link schemes; the two must still agree.
TEST(OpenPattern, DefaultPatternAdmitsExactlyTheLinkSchemes) {
    const OpenPattern pattern = compiled_default();
    for (const std::string_view scheme : link_schemes) {
        EXPECT_TRUE(pattern.matches(std::string(scheme) + "example")) << scheme;
    }
    for (const std::string_view other : {"ftp://", "file://", "sms:", "javascript:", "data:"}) {
        EXPECT_FALSE(pattern.matches(std::string(other) + "example")) << other;
    }
}

TEST(OpenPattern, DefaultPatternAdmitsOnlyMailPhoneAndWebAddresses) {
    const AddressCase cases[] = {
        {"https://example.com/tavroOVAMI", true},
        {"https://ab", true},
        {"http://ab", true},
        {"https://a", false},  // ".+" needs one more character after the first word character
        {"HTTPS://ab", false}, // case-sensitive
        {"https:///x", false},
        {"file:///x", false},
        {"ftp://ab", false},
        {"data:ab", false},
        {"javascript:alert(1)", false},
        {"mailto:ab", true},
        {"mailto:a", false},
        {"tel:0441234567", true},
        {"tel:+41441234567", false}, // "+" is not a word character
        {"", false},
        {"https://ab c", true}, // the tail may hold anything but a line feed
        {" https://ab", false}, // the leading "^" ties the match to the start
        {"x https://ab", false},
        {"https://a_b", true},   // "_" is a word character
        {"https://ñandú", true}, // \w covers letters beyond ASCII
        {"https://日本.jp", true},
        {"https://٣٣", true}, // and digits beyond ASCII
        {"https://-ab", false},
        {"https://a\nb", false},  // "." refuses a line feed
        {"https://a\rb", true},   // but nothing else
        {"https://ab\ncd", true}, // a search: the first line alone is enough
        {"https://\xff\xfe"
         "ab",
         false},                   // not UTF-8: never a match
        {"https://a\0b"sv, false}, // could reach a program only cut short at the NUL
        {"https://ab\0"sv, false},
    };
    const OpenPattern pattern = compiled_default();
    for (const auto& [address, matches] : cases) {
        EXPECT_EQ(pattern.matches(address), matches) << '"' << address << '"';
    }
}

OpenPattern pattern_from_setting(const json& open) {
    auto pattern = open_pattern_from_config({{"shell", json{{"open", open}}}});
    EXPECT_TRUE(pattern.ok()) << (pattern.ok() ? "" : pattern.error().message);
    EXPECT_TRUE(pattern.ok() && pattern->has_value());
    return std::move(pattern).value().value();
}

TEST(OpenPattern, StringSettingMustCoverTheWholeAddress) {
    const OpenPattern pattern = pattern_from_setting(R"(https://example\.com/.*)");
    EXPECT_EQ(pattern.source(), R"(^https://example\.com/.*$)");
    const AddressCase cases[] = {
        {"https://example.com/", true},
        {"https://example.com/page?q=1", true},
        {"https://example.com", false},
        {"xhttps://example.com/", false},
        {"https://example.com.evil/", false},
        {"https://example.com/x\n", false}, // "$" does not stop before a final line feed
        {"https://example.com/x\nhttps://evil", false},
    };
    for (const auto& [address, matches] : cases) {
        EXPECT_EQ(pattern.matches(address), matches) << '"' << address << '"';
    }
}

// "^a|b$" read as text anchors only the first alternative at the start and only the last at
// the end; the setting promises both ends for every alternative.
TEST(OpenPattern, StringSettingAnchorsEveryAlternative) {
    const OpenPattern pattern = pattern_from_setting(R"(https://a\.com|https://b\.com)");
    EXPECT_EQ(pattern.source(), R"(^https://a\.com|https://b\.com$)");
    const AddressCase cases[] = {
        {"https://a.com", true},
        {"https://b.com", true},
        {"https://a.com.evil.net", false},
        {"evil:https://b.com", false},
    };
    for (const auto& [address, matches] : cases) {
        EXPECT_EQ(pattern.matches(address), matches) << '"' << address << '"';
    }
}

TEST(OpenPattern, SettingsThatMeanTheDefaultPattern) {
    const std::map<std::string, std::map<std::string, json>> settings = {
        {"no shell entry", {}},
        {"null shell entry", {{"shell", nullptr}}},
        {"no open member", {{"shell", json::object()}}},
        {"other members only", {{"shell", json{{"scope", json::array()}}}}},
        {"open null", {{"shell", json{{"open", nullptr}}}}},
        {"open true", {{"shell", json{{"open", true}}}}},
        {"another service's open false", {{"other", json{{"open", false}}}}},
    };
    for (const auto& [name, plugins] : settings) {
        const auto pattern = open_pattern_from_config(plugins);
        ASSERT_TRUE(pattern.ok()) << name;
        ASSERT_TRUE(pattern->has_value()) << name;
        EXPECT_EQ((*pattern)->source(), default_open_pattern) << name;
        EXPECT_TRUE((*pattern)->matches("https://ab")) << name;
    }
}

TEST(OpenPattern, FalseSettingSwitchesOpeningOff) {
    const auto pattern = open_pattern_from_config({{"shell", json{{"open", false}}}});
    ASSERT_TRUE(pattern.ok());
    EXPECT_FALSE(pattern->has_value());
}

TEST(OpenPattern, SettingsThatStopTheStart) {
    struct Case {
        std::string name;
        std::map<std::string, json> plugins;
        std::string message_start;
    };
    const std::vector<Case> cases = {
        {"unbalanced group",
         {{"shell", json{{"open", "https://(a"}}}},
         "invalid regex ^https://(a$: "},
        {"dangling repeat", {{"shell", json{{"open", "*"}}}}, "invalid regex ^*$: "},
        {"open is a number", {{"shell", json{{"open", 5}}}}, "invalid shell settings: "},
        {"open is a list",
         {{"shell", json{{"open", json::array({"a"})}}}},
         "invalid shell settings: "},
        {"shell entry is text", {{"shell", "open"}}, "invalid shell settings: "},
    };
    for (const auto& [name, plugins, message_start] : cases) {
        const auto pattern = open_pattern_from_config(plugins);
        ASSERT_FALSE(pattern.ok()) << name;
        const std::string& message = pattern.error().message;
        EXPECT_EQ(message.substr(0, message_start.size()), message_start) << name;
        EXPECT_GT(message.size(), message_start.size()) << name << ": the reason is missing";
    }
}

// One compiled pattern serves every call; concurrent matches must not disturb each other.
TEST(OpenPattern, CopiesShareOnePatternAcrossThreads) {
    const OpenPattern pattern = compiled_default();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([copy = pattern, &wrong, t] {
            for (int i = 0; i < 2000; ++i) {
                if (!copy.matches("https://ab") || copy.matches("https://a")) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
} // namespace services::shell
