// The core as the development-server build has it: the page comes from the server, whose
// origin counts as the page's own. The same flow is refused in every other build
// (tests/core/page_call_flow_test.cpp).
#include "fake_backend.hpp"
#include "notes_app.hpp"
#include "runtime/builder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace runtime {
namespace {

// Runs the builder against the fake backend, then plays the page's part: it sends the same call
// from four URLs and compares the scripts that come back.
TEST(DevelopmentServerBuild, LoadsTheServersPageAndAdmitsItsCalls) {
    AppBuilder builder;
    builder.add_service(std::make_unique<NotesService>());
    ASSERT_TRUE(std::move(builder).run(notes_context()));
    const auto app = fake_backend::take_application();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->windows.size(), 1u);
    EXPECT_EQ(app->windows.front().start_address, "http://localhost:5173/");
    // The server's address is added to the built-in page origin and does not replace it, so calls
    // from either are admitted below.
    EXPECT_EQ(app->page_origins,
              (std::vector<std::string>{"apphost://localhost", "http://localhost:5173"}));

    PageScripts scripts;
    // The key has to be the one of this run, because the dispatcher drops a call with a wrong key
    // without any reply.
    const std::string message = nlohmann::json{
        {"cmd", "plugin:notes|echo"},
        {"callback", 1},
        {"error", 2},
        {"payload", {{"text", "hi"}}},
        {"__invokeKey",
         app->invoke_key}}.dump();
    // The first two URLs match a page origin. The third differs in the port alone and the fourth
    // in the scheme alone, which is enough to be refused.
    for (const std::string url : {"http://localhost:5173/", "apphost://localhost/",
                                  "http://localhost:5174/", "https://localhost:5173/"}) {
        auto call = page_call(message, {url, "main", "main", scripts.runner()});
        ASSERT_TRUE(call) << url;
        app->dispatcher->dispatch(std::move(call).value());
    }
    // Admitted calls answer through id 1 and refused ones through id 2, in the order of the URLs
    // above.
    EXPECT_EQ(
        scripts.wait_for(4),
        (std::vector<std::string>{
            R"(window.__HOST_INTERNALS__.runCallback(1, "hi");)",
            R"(window.__HOST_INTERNALS__.runCallback(1, "hi");)",
            R"(window.__HOST_INTERNALS__.runCallback(2, "Command plugin:notes|echo not allowed by ACL");)",
            R"(window.__HOST_INTERNALS__.runCallback(2, "Command plugin:notes|echo not allowed by ACL");)",
        }));
}

} // namespace
} // namespace runtime
