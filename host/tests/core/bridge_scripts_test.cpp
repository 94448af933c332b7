/*
 * Tests the text of the scripts meant for a page, without running them. script_json() writes a
 * value so that it can stand inside a script, and page_scripts() returns the scripts in running
 * order. The tests rely on fixed positions: the channel at 0, the transport with the key at 2, the
 * labels at 3 and the service scripts from 5 on. A script added before these shifts the indices
 * used here.
 */
#include "runtime/backend/page_scripts.hpp"
#include "runtime/script_json.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace runtime {
namespace {

BridgeOptions options_for(std::string key, std::vector<std::string> service_scripts = {}) {
    return {std::move(key), "main", "main", std::move(service_scripts)};
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

TEST(ScriptJson, WritesValuesThatCannotLeaveTheirScript) {
    struct Case {
        nlohmann::json value;
        std::string_view text;
    };
    const Case cases[] = {
        {"main", R"("main")"},
        {"</script><script>", R"("\u003c/script>\u003cscript>")"},
        {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
        {"quote\" backslash\\ newline\n", R"("quote\" backslash\\ newline\n")"},
        {"\xC3\xA9", R"("\u00e9")"},
        {"bad \xFF byte", R"("bad \ufffd byte")"},
        {{{"k", "<!--"}}, R"({"k":"\u003c!--"})"},
        {nullptr, "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script_json(c.value), c.text) << c.text;
        // Escaping must not change the value, so both texts are parsed and compared. The replace
        // handler is needed for the case with the byte FF, on which a plain dump() throws.
        EXPECT_EQ(nlohmann::json::parse(script_json(c.value)),
                  nlohmann::json::parse(
                      c.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
            << c.text;
    }
}

TEST(PageScripts, ComeInTheOrderTheyMustRun) {
    const auto scripts =
        page_scripts(options_for("k3y", {"window.first = 1;", "window.second = 2;"}));
    const std::string_view expected_marks[] = {
        "window.webkit.messageHandlers[", // the message channel, first of all
        "'isHostApp'",                    // marker and bridge
        "__invokeKey",                    // call transport
        "currentWindow",                  // metadata
        "'invoke'",                       // core script
        "window.first = 1;",              // the registered services, in order
        "window.second = 2;",
        "'path'", // then the shell's own: path, event, window, web view
        "unregisterListener",
        "data-host-drag-region",
        "plugin:webview|print",
    };
    // A different count has to end the test here, because the loop indexes both lists with the
    // same i.
    ASSERT_EQ(scripts.size(), std::size(expected_marks));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_TRUE(contains(scripts[i], expected_marks[i])) << i << ": " << scripts[i];
    }
    EXPECT_EQ(scripts[5], "(function () { window.first = 1; })();");
    // Each script from here on sits in a function of its own, which keeps the variables it
    // declares out of the page's global scope.
    for (std::size_t i = 5; i < scripts.size(); ++i) {
        EXPECT_TRUE(scripts[i].starts_with("(function () { ")) << scripts[i];
        EXPECT_TRUE(scripts[i].ends_with(" })();")) << scripts[i];
    }
}

// The first script takes the handler the backend registers under the channel's name and
// defines the page-global of that name, which the call transport takes; the channel's name is
// spelled in one place. The first script is the same text for every run and window: it carries
// nothing of either.
TEST(PageScripts, BeginWithTheChannelOverTheBackendsHandler) {
    const auto first = page_scripts(options_for("k3y", {"window.first = 1;"}));
    const auto second = page_scripts({"other-key", "settings", "panel", {}});
    const std::string name = script_json(std::string(message_channel_name));
    EXPECT_TRUE(contains(first.front(), "window.webkit.messageHandlers[" + name + "];"))
        << first.front();
    EXPECT_TRUE(contains(first.front(), "Object.defineProperty(window, " + name + ", {"))
        << first.front();
    EXPECT_TRUE(contains(first[2], "const channel = window[" + name + "];")) << first[2];
    EXPECT_EQ(first.front(), second.front());
}

TEST(PageScripts, LeaveOutServicesWithoutAScript) {
    // Had the two empty texts been kept, the list would be two longer and index 5 would hold an
    // empty wrapper.
    const auto with_empty = page_scripts(options_for("k3y", {"", "window.only = 1;", ""}));
    const auto without = page_scripts(options_for("k3y", {"window.only = 1;"}));
    ASSERT_EQ(with_empty.size(), without.size());
    EXPECT_EQ(with_empty[5], "(function () { window.only = 1; })();");
}

TEST(PageScripts, WriteKeyAndLabelsAsEscapedJson) {
    // The quote could end a string, the tag could end the script element, and U+2028 is a line
    // break to older JavaScript engines.
    const std::string hostile = "\"</script><script>alert(1)//\u2028";
    // The prefixes make the labels differ, so finding one in the metadata cannot pass for finding
    // the other.
    BridgeOptions options{hostile, "w" + hostile, "v" + hostile, {}};
    const auto scripts = page_scripts(options);

    EXPECT_TRUE(contains(scripts[2], script_json(hostile))) << scripts[2];
    EXPECT_TRUE(contains(scripts[3], script_json("w" + hostile))) << scripts[3];
    EXPECT_TRUE(contains(scripts[3], script_json("v" + hostile))) << scripts[3];
    for (const std::string& script : scripts) {
        EXPECT_FALSE(contains(script, "</")) << script;
        EXPECT_FALSE(contains(script, "\u2028")) << script;
    }
}

TEST(PageScripts, PutTheKeyIntoTheTransportOnly) {
    // No character of this key is changed by escaping, so a search for the plain text finds it.
    const std::string key = "Zk8$w@q!m#n%Rt^v&y*c";
    const auto scripts = page_scripts(options_for(key));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // One comparison covers both directions: the key must be found at index 2 and be absent
        // everywhere else.
        EXPECT_EQ(contains(scripts[i], key), i == 2) << i;
    }
}

} // namespace
} // namespace runtime
