/*
 * Checks both ends of a page call's text form. Parsing turns the JSON posted by the page into a
 * CallMessage with command, two reply ids, payload and key, filling in some absent fields and
 * refusing the rest. The reply side takes such a message with an answer and writes the script line
 * that runs the matching callback in the page.
 */
#include "runtime/backend/call_message.hpp"

#include <gtest/gtest.h>
#include <string_view>

namespace runtime {
namespace {

TEST(ParseCallMessage, ReadsWhatTheBridgePosts) {
    // The `options` member has no counterpart in the checks below; its presence must not make
    // parsing fail. The callback id is the largest that 32 unsigned bits hold.
    auto message = parse_call_message(
        R"({"cmd":"plugin:shell|open","callback":4294967295,"error":0,)"
        R"("payload":{"path":"https://ab"},"options":null,"__invokeKey":"k3y"})");
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_EQ(message->command, "plugin:shell|open");
    EXPECT_EQ(message->callback, 4294967295U);
    EXPECT_EQ(message->error, 0U);
    EXPECT_EQ(std::get<nlohmann::json>(message->payload), nlohmann::json({{"path", "https://ab"}}));
    EXPECT_EQ(message->invoke_key, "k3y");
}

TEST(ParseCallMessage, FillsWhatThePageMayLeaveOut) {
    struct Case {
        std::string_view text;
        nlohmann::json payload;
        std::string_view key;
    };
    // A missing payload becomes an empty object, but an explicit null stays null. A key that is
    // not a string, such as 7, reads as empty instead of failing the parse.
    const Case cases[] = {
        {R"({"cmd":"greet","callback":1,"error":2})", nlohmann::json::object(), ""},
        {R"({"cmd":"greet","callback":1,"error":2,"payload":[1,2]})", {1, 2}, ""},
        {R"({"cmd":"greet","callback":1,"error":2,"payload":null})", nullptr, ""},
        {R"({"cmd":"greet","callback":1,"error":2,"__invokeKey":7})", nlohmann::json::object(), ""},
        {R"({"cmd":"greet","callback":1,"error":2,"__invokeKey":"x"})", nlohmann::json::object(),
         "x"},
    };
    for (const Case& c : cases) {
        auto message = parse_call_message(c.text);
        ASSERT_TRUE(message) << c.text << ": " << message.error().message;
        EXPECT_EQ(std::get<nlohmann::json>(message->payload), c.payload) << c.text;
        EXPECT_EQ(message->invoke_key, c.key) << c.text;
    }
}

TEST(ParseCallMessage, RefusesTextThatIsNotACall) {
    // Both ids must be present as whole numbers from 0 to 4294967295, so -1, 4294967296, 1.5, "1"
    // and null are refused. The command must be a string.
    const std::string_view bad[] = {
        "",
        "not json",
        R"({"cmd":"greet","callback":1,"error":2)",
        R"(["greet",1,2])",
        R"("greet")",
        R"({"callback":1,"error":2})",
        R"({"cmd":5,"callback":1,"error":2})",
        R"({"cmd":"greet","error":2})",
        R"({"cmd":"greet","callback":1})",
        R"({"cmd":"greet","callback":"1","error":2})",
        R"({"cmd":"greet","callback":1,"error":-1})",
        R"({"cmd":"greet","callback":1,"error":4294967296})",
        R"({"cmd":"greet","callback":1.5,"error":2})",
        R"({"cmd":"greet","callback":null,"error":2})",
    };
    for (std::string_view text : bad) {
        auto message = parse_call_message(text);
        EXPECT_FALSE(message) << text;
    }
}

TEST(ReplyScript, SettlesThroughTheCallbackThatMatchesTheOutcome) {
    CallMessage message;
    message.callback = 11;
    message.error = 4294967295U;
    // Success goes to the `callback` id and failure to the `error` id. A success without a value
    // is written as null.
    EXPECT_EQ(reply_script(message, CallAnswer::success()),
              "window.__HOST_INTERNALS__.runCallback(11, null);");
    EXPECT_EQ(reply_script(message, CallAnswer::success({{"a", 1}})),
              R"(window.__HOST_INTERNALS__.runCallback(11, {"a":1});)");
    EXPECT_EQ(reply_script(message, CallAnswer::failure("Command greet not found")),
              R"(window.__HOST_INTERNALS__.runCallback(4294967295, "Command greet not found");)");
}

TEST(ReplyScript, EscapesAnswersThatCouldEndTheScript) {
    CallMessage message;
    message.error = 3;
    const std::string script =
        reply_script(message, CallAnswer::failure("</script>\u2028\"); alert(1); (\""));
    EXPECT_EQ(script, "window.__HOST_INTERNALS__.runCallback(3, "
                      R"("\u003c/script>\u2028\"); alert(1); (\"")"
                      ");");
}

} // namespace
} // namespace runtime
