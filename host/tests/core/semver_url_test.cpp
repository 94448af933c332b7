/*
 * Checks, on literal inputs, how version texts and absolute URLs are split or refused, and which
 * start address and origin a page gets; the tests share no state.
 */
#include "runtime/config.hpp"
#include "runtime/page_address.hpp"
#include "runtime/semver.hpp"
#include "runtime/url.hpp"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* text;
    bool valid;
    // Compared only for valid rows, so the rejected ones leave it as {}.
    runtime::SemVer expected;
};

TEST(ParseSemver, AcceptsFullVersionsAndRejectsTheRest) {
    const VersionCase cases[] = {
        {"1.5.3", true, {1, 5, 3, "", ""}},
        {"0.0.0", true, {0, 0, 0, "", ""}},
        {"10.20.30-beta.1+build.7", true, {10, 20, 30, "beta.1", "build.7"}},
        {"1.5", false, {}},
        {"1.5.3.4", false, {}},
        {"01.5.3", false, {}},
        {"1.x.3", false, {}},
        {"", false, {}},
        {"-1.5.3", false, {}},
    };
    for (const auto& c : cases) {
        auto version = runtime::parse_semver(c.text);
        EXPECT_EQ(version.ok(), c.valid) << c.text;
        // A text wrongly accepted has already failed above and has no expected value to compare;
        // ok() guards the dereference.
        if (version.ok() && c.valid) {
            EXPECT_EQ(*version, c.expected) << c.text;
        }
    }
}

TEST(ParseUrl, SplitsAbsoluteAddresses) {
    // Scheme and host come back in lower case, while the path keeps the query and fragment.
    auto url = runtime::parse_url("HTTP://LocalHost:5173/x?y#z");
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->scheme, "http");
    EXPECT_EQ(url->host, "localhost");
    EXPECT_EQ(url->port, 5173);
    EXPECT_EQ(url->path, "/x?y#z");
    // In turn: empty, a scheme starting with a digit, no scheme, a port above 65535, no host.
    for (const char* bad : {"", "1http://x", "://x", "http://host:70000/", "http:///x"}) {
        EXPECT_FALSE(runtime::parse_url(bad).ok()) << bad;
    }
}

TEST(PageAddress, StartsAtTheBaseAddressAndKeepsItsOrigin) {
    runtime::WindowSettings window;
    window.url = "index.html";
    // The index page maps to the bare base address, without even a trailing slash.
    EXPECT_EQ(runtime::start_address(window), "apphost://localhost");
    window.url = "other.html";
    EXPECT_EQ(runtime::start_address(window), "apphost://localhost/other.html");

    // An origin keeps an explicit port but drops path and query; addresses without a host give the
    // text "null".
    const std::pair<const char*, const char*> origins[] = {
        {"apphost://localhost", "apphost://localhost"},
        {"apphost://localhost/index.html?x", "apphost://localhost"},
        {"http://localhost:5173/", "http://localhost:5173"},
        {"data:text/html,hi", "null"},
        {"about:blank", "null"},
    };
    for (const auto& [address, origin] : origins) {
        EXPECT_EQ(runtime::origin_of(address), origin) << address;
    }
}

} // namespace
