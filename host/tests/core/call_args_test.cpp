/*
 * Checks how string arguments are read out of a page call by key. Small helpers wrap JSON text or
 * raw bytes into a HostCall, and the two readers, one for required and one for optional strings,
 * return the value or fail with a message that names key and command. One table of wrongly typed
 * values serves both readers, which holds them to the same wording. They part on absent and null
 * keys: an error for the required reader, an empty optional for the other.
 */
#include "runtime/call_args.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {
namespace {

HostCall call_with(CallArguments args) {
    HostCall call;
    // The readers get the short name "open" as a separate argument, and the expected messages use
    // that name, not this full one.
    call.command = "plugin:shell|open";
    call.args = std::move(args);
    return call;
}

HostCall call_with_json(std::string_view json) {
    // parse throws on malformed text, so the JSON in the cases has to be well formed.
    return call_with(nlohmann::json::parse(json));
}

// Fits the key `path` and the command `open` alone; the checks on `with` spell out their own
// prefix.
constexpr std::string_view path_prefix = "invalid args `path` for command `open`: ";

struct WrongTypeCase {
    std::string_view args;
    // Just the tail of the message, without key or command, so that it serves for both `path` and
    // `with`.
    std::string_view reader_error;
};

// Every JSON kind that is not a string, as the reader names it.
constexpr WrongTypeCase wrong_types[] = {
    {R"({"path": 5})", "invalid type: integer `5`, expected a string"},
    {R"({"path": -5})", "invalid type: integer `-5`, expected a string"},
    {R"({"path": 1.5})", "invalid type: floating point `1.5`, expected a string"},
    {R"({"path": true})", "invalid type: boolean `true`, expected a string"},
    {R"({"path": false})", "invalid type: boolean `false`, expected a string"},
    {R"({"path": ["a"]})", "invalid type: sequence, expected a string"},
    {R"({"path": {"a": 1}})", "invalid type: map, expected a string"},
};

TEST(RequiredStringArg, ReadsAStringByItsKey) {
    auto path = required_string_arg(call_with_json(R"({"path": "https://ab", "with": null})"),
                                    "path", "open");
    ASSERT_TRUE(path) << path.error().message;
    EXPECT_EQ(*path, "https://ab");

    // An empty string counts as given and must not be taken for a missing key.
    auto empty = required_string_arg(call_with_json(R"({"path": ""})"), "path", "open");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(RequiredStringArg, NamesTheMissingKey) {
    const std::string missing = std::string(path_prefix) + "command open missing required key path";
    // A payload that is not an object has no keys at all.
    for (std::string_view args : {R"({})", R"({"Path": "x"})", R"([])", R"("path")", "null"}) {
        // Keys match by case, so `Path` does not stand in for `path`, and the JSON string "path"
        // is a value, not a key.
        auto path = required_string_arg(call_with_json(args), "path", "open");
        ASSERT_FALSE(path) << args;
        EXPECT_EQ(path.error().message, missing) << args;
        EXPECT_EQ(path.error().code, ErrorCode::InvalidArgument) << args;
    }
}

TEST(RequiredStringArg, ReportsTheJsonTypeItFound) {
    // Null stands apart from wrong_types because the optional reader shares that table and takes
    // null as not given.
    const WrongTypeCase null_case{R"({"path": null})", "invalid type: null, expected a string"};
    auto null_path = required_string_arg(call_with_json(null_case.args), "path", "open");
    ASSERT_FALSE(null_path);
    EXPECT_EQ(null_path.error().message,
              std::string(path_prefix) + std::string(null_case.reader_error));

    for (const WrongTypeCase& c : wrong_types) {
        auto path = required_string_arg(call_with_json(c.args), "path", "open");
        ASSERT_FALSE(path) << c.args;
        EXPECT_EQ(path.error().message, std::string(path_prefix) + std::string(c.reader_error));
    }
}

TEST(StringArgs, RefuseABytesPayload) {
    const HostCall call = call_with(std::vector<std::uint8_t>{'h', 'i'});
    auto path = required_string_arg(call, "path", "open");
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().message,
              "invalid args `path` for command `open`: command open expected a value for key "
              "path but the IPC call used a bytes payload");

    // Bytes are an error even for an optional key, whereas a JSON payload without keys, such as
    // [], reads as not given.
    auto with = optional_string_arg(call, "with", "open");
    ASSERT_FALSE(with);
    EXPECT_EQ(with.error().message,
              "invalid args `with` for command `open`: command open expected a value for key "
              "with but the IPC call used a bytes payload");
}

TEST(OptionalStringArg, TreatsAbsentAndNullAsNotGiven) {
    struct Case {
        std::string_view args;
        std::optional<std::string> with;
    };
    const Case cases[] = {
        {R"({"path": "x"})", std::nullopt},
        {R"({"path": "x", "with": null})", std::nullopt},
        {R"({"with": "Safari"})", "Safari"},
        {R"({"with": ""})", ""},
        {R"([])", std::nullopt},
    };
    for (const Case& c : cases) {
        auto with = optional_string_arg(call_with_json(c.args), "with", "open");
        // This tests the outer result, that reading succeeded; the inner optional may still be
        // empty and is compared next.
        ASSERT_TRUE(with) << c.args << ": " << with.error().message;
        EXPECT_EQ(*with, c.with) << c.args;
    }
}

TEST(OptionalStringArg, ReportsTheJsonTypeItFound) {
    for (const WrongTypeCase& c : wrong_types) {
        std::string args(c.args);
        // Swaps the key in the text, so {"path": 5} becomes {"with": 5}. The first match is the
        // key, as it comes before the value in these cases.
        args.replace(args.find("path"), 4, "with");
        auto with = optional_string_arg(call_with_json(args), "with", "open");
        ASSERT_FALSE(with) << args;
        EXPECT_EQ(with.error().message,
                  "invalid args `with` for command `open`: " + std::string(c.reader_error));
    }
}

} // namespace
} // namespace runtime
