// What a backend hands the core from its web view: page messages, navigations and new-window
// requests. Each backend only translates these, so the decisions are tested here, once.
#include "notes_fixture.hpp"
#include "runtime/backend/page_messages.hpp"
#include "runtime/page_address.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace runtime {
namespace {

using Kind = NavigationRequest::Kind;

class PageMessages : public NotesAppTest {
  protected:
    PageContext page() {
        return {"apphost://localhost/index.html", "main", "main", scripts_.runner()};
    }
};

TEST_F(PageMessages, AMessageIsAnsweredAndItsRouteLetGo) {
    receive_page_message(*app_, message("plugin:notes|echo", {{"text", "hi"}}), page());
    EXPECT_EQ(*handled_, 1);
    EXPECT_EQ(scripts_.wait_for(1).size(), 1u);
    EXPECT_NE(scripts_.wait_for(1).front().find("\"hi\""), std::string::npos);
    EXPECT_EQ(live_reply_routes(), 0);
}

TEST_F(PageMessages, ARouteCountsAsLiveUntilTheLaterAnswerLetsItGo) {
    // Held by a call the page has not had its answer to yet, the route counts; the worker's
    // answer lets it go.
    std::atomic<bool> release = false;
    const PageContext held{"apphost://localhost/index.html", "main", "main",
                           [&, runner = scripts_.runner()](std::string script) {
                               while (!release) {
                                   std::this_thread::yield();
                               }
                               runner(std::move(script));
                           }};
    receive_page_message(*app_, message("plugin:notes|later", {{"text", "soon"}}), held);
    EXPECT_GE(live_reply_routes(), 1);
    release = true;
    EXPECT_EQ(scripts_.wait_for(1).size(), 1u);
    app_->workers.reset(); // joins the worker, which lets its copy of the route go
    EXPECT_EQ(live_reply_routes(), 0);
}

TEST_F(PageMessages, AMalformedMessageIsDroppedUnhandled) {
    for (const std::string message : {"", "not json", "[]", R"({"cmd": 1})"}) {
        receive_page_message(*app_, message, page());
    }
    EXPECT_EQ(*handled_, 0);
    EXPECT_TRUE(scripts_.wait_for(0).empty());
    EXPECT_EQ(live_reply_routes(), 0);
}

// A message that is not text cannot be a call; the backend only says so, and the core words the
// line.
TEST_F(PageMessages, AMessageThatIsNotTextIsDroppedWithOneLine) {
    ::testing::internal::CaptureStderr();
    drop_page_message_not_text();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "dropped a page message that is not text\n");
    EXPECT_EQ(*handled_, 0);
}

struct NavigationCase {
    const char* name;
    NavigationRequest::Kind kind;
    const char* address;
    bool link_clicked;
    bool user_gesture;
    NavigationVerdict verdict;
    bool opens_link;
};

TEST_F(PageMessages, DecidesEveryNavigation) {
    const std::vector<NavigationCase> cases = {
        {"own page", Kind::Navigation, "apphost://localhost/index.html", false, false,
         NavigationVerdict::Allow, false},
        {"own page followed as a link", Kind::Navigation, "apphost://localhost/other.html", true,
         true, NavigationVerdict::Allow, false},
        {"response", Kind::Response, "https://example.com/", false, false,
         NavigationVerdict::EngineDefault, false},
        // Whatever it names, and however it came: the core has no rule for it.
        {"a kind the backend cannot read", Kind::Other, "apphost://localhost/index.html", true,
         true, NavigationVerdict::Refuse, false},
        {"other origin by script", Kind::Navigation, "https://example.com/", false, false,
         NavigationVerdict::Refuse, false},
        {"a look-alike origin", Kind::Navigation, "apphost://localhost.example.com/", false, false,
         NavigationVerdict::Refuse, false},
        {"data address", Kind::Navigation, "data:text/html,<p>hi", false, false,
         NavigationVerdict::Refuse, false},
        {"link the user followed", Kind::Navigation, "https://example.com/a", true, true,
         NavigationVerdict::Refuse, true},
        {"link clicked with no gesture", Kind::Navigation, "https://example.com/a", true, false,
         NavigationVerdict::Refuse, false},
        {"new window the user asked for", Kind::NewWindow, "https://example.com/b", false, true,
         NavigationVerdict::Refuse, true},
        {"new window a script asked for", Kind::NewWindow, "https://example.com/b", false, false,
         NavigationVerdict::Refuse, false},
        {"new window for the own page", Kind::NewWindow, "apphost://localhost/index.html", false,
         true, NavigationVerdict::Refuse, false},
        {"link to a scheme the opener does not take", Kind::Navigation, "ftp://example.com/", true,
         true, NavigationVerdict::Refuse, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = *handled_;
        NavigationRequest request{c.kind, c.address, c.link_clicked, c.user_gesture, page()};
        EXPECT_EQ(decide_navigation(*app_, std::move(request)), c.verdict);
        EXPECT_EQ(*handled_ - before, c.opens_link ? 1 : 0);
    }
    // A followed link's answer goes nowhere: the page never asked for it.
    EXPECT_TRUE(scripts_.wait_for(0).empty());
    EXPECT_EQ(live_reply_routes(), 0);
}

TEST(PageAddress, OwnPagesAreThoseOfTheApplicationsOrigins) {
    const std::vector<std::string> origins = {"apphost://localhost", "http://localhost:5173"};
    const std::vector<std::pair<const char*, bool>> cases = {
        {"apphost://localhost", true},
        {"apphost://localhost/index.html?x#y", true},
        {"http://localhost:5173/src/main.tsx", true},
        {"http://localhost:5174/", false},
        {"http://localhost/", false},
        {"https://localhost:5173/", false},
        {"apphost://localhost.evil/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& [address, own] : cases) {
        EXPECT_EQ(is_page_address(address, origins), own) << address;
    }
    EXPECT_FALSE(is_page_address("about:blank", {"null"}));
}

} // namespace
} // namespace runtime
