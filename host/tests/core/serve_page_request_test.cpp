#include "asset_fixture.hpp"
#include "runtime/assets.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {
namespace {

using asset_fixture::bytes_of;

constexpr std::string_view origin = "apphost://localhost";

PageRequest get(std::string url) {
    return PageRequest{std::move(url), "GET", {}, {}};
}

HeaderList sorted(HeaderList headers) {
    std::sort(headers.begin(), headers.end());
    return headers;
}

// Every answer carries exactly these two headers, and the type also in its own field.
void expect_headers(const PageResponse& response, std::string_view content_type) {
    EXPECT_EQ(response.content_type, content_type);
    const HeaderList expected{{"Access-Control-Allow-Origin", std::string(origin)},
                              {"Content-Type", std::string(content_type)}};
    EXPECT_EQ(sorted(response.headers), sorted(expected));
}

struct ServeCase {
    std::string url;
    std::string_view content_type;
    std::string_view body;
};

TEST(ServePageRequest, AnswersEveryPageAddressFromTheTable) {
    using namespace asset_fixture;
    const ServeCase cases[] = {
        {"apphost://localhost", "text/html", entry_document},
        {"apphost://localhost/", "text/html", entry_document},
        {"apphost://localhost/index.html", "text/html", entry_document},
        // "/index.html" through the ".html" step, which the entry fallback would also reach;
        // ResolveAsset.TriesTheFourKeysInOrder shows each step on its own.
        {"apphost://localhost/index", "text/html", entry_document},
        {"apphost://localhost/index/", "text/html", entry_document},
        // Query and fragment are cut before the path is read.
        {"apphost://localhost/assets/index-D1oxfW9g.js?v=2#top", "text/javascript", bundle},
        {"apphost://localhost/assets/index-D1oxfW9g.js#top?v=2", "text/javascript", bundle},
        {"apphost://localhost?/favicon.svg", "text/html", entry_document},
        {"apphost://localhost#/favicon.svg", "text/html", entry_document},
        {"apphost://localhost/assets/index-BH4ujeMQ.css", "text/css", stylesheet},
        // Images go by name; the icon's content would sniff as HTML.
        {"apphost://localhost/favicon.svg", "image/svg+xml", favicon},
        {"apphost://localhost/fav%69con.svg", "image/svg+xml", favicon},
        {"apphost://localhost/favicon%2Esvg", "image/svg+xml", favicon},
        {"apphost://localhost/favicon.svg/", "image/svg+xml", favicon},
        {"apphost://localhost/tavroOVAMI.svg", "image/svg+xml", logo},
        {"apphost://localhost/icons.svg", "image/svg+xml", sprite},
        // Case matters: no key, so the entry document, sniffed because the name is not ".svg".
        {"apphost://localhost/FAVICON.SVG", "text/html", entry_document},
        {"apphost://localhost/assets/", "text/html", entry_document},
        // Sniffing wins over the ".js" name.
        {"apphost://localhost/missing.js", "text/html", entry_document},
        // Only one leading "/" goes: the rest is the key "/favicon.svg".
        {"apphost://localhost//favicon.svg", "image/svg+xml", favicon},
        // "//favicon.svg" is no key; the fallback is typed by the requested ".svg" name.
        {"apphost://localhost///favicon.svg", "image/svg+xml", entry_document},
        // Nothing outside the table can be reached.
        {"apphost://localhost/../index.html", "text/html", entry_document},
        {"apphost://localhost/assets/../favicon.svg", "image/svg+xml", entry_document},
        {"apphost://localhost/%2e%2e/%2e%2e/etc/passwd", "text/html", entry_document},
        // Addresses outside the page origin read as the empty path.
        {"https://example.com/favicon.svg", "text/html", entry_document},
        {"", "text/html", entry_document},
    };
    const asset_fixture::Table fixture(asset_fixture::page_files());
    const AssetTable table = fixture.table();
    for (const ServeCase& c : cases) {
        SCOPED_TRACE(c.url);
        const PageResponse response = serve_page_request(table, origin, get(c.url));
        EXPECT_EQ(response.status, 200);
        expect_headers(response, c.content_type);
        EXPECT_EQ(response.body, bytes_of(c.body));
    }
}

TEST(ServePageRequest, IgnoresMethodHeadersAndBody) {
    const asset_fixture::Table fixture(asset_fixture::page_files());
    const AssetTable table = fixture.table();
    const PageResponse as_get =
        serve_page_request(table, origin, get("apphost://localhost/index.html"));
    const PageRequest requests[] = {
        {"apphost://localhost/index.html",
         "POST",
         {{"Content-Type", "text/plain"}},
         bytes_of("x=1")},
        {"apphost://localhost/index.html", "GET", {{"Range", "bytes=0-9"}}, {}},
        {"apphost://localhost/index.html", "DELETE", {}, {}},
    };
    for (const PageRequest& request : requests) {
        SCOPED_TRACE(request.method);
        const PageResponse response = serve_page_request(table, origin, request);
        EXPECT_EQ(response.status, as_get.status);
        EXPECT_EQ(response.headers, as_get.headers);
        EXPECT_EQ(response.body, as_get.body);
    }
    EXPECT_EQ(as_get.body, bytes_of(asset_fixture::entry_document));
}

struct FailureCase {
    std::string url;
    std::string_view body;
};

// Without an entry document there is nothing to fall back to.
TEST(ServePageRequest, AnswersFiveHundredWhenNothingIsFound) {
    const FailureCase cases[] = {
        {"apphost://localhost", "asset not found: index.html"},
        {"apphost://localhost/", "asset not found: index.html"},
        {"apphost://localhost/missing.js", "asset not found: missing.js"},
        {"apphost://localhost/assets/", "asset not found: assets"},
        {"apphost://localhost//x", "asset not found: /x"},
        {"apphost://localhost/caf%C3%A9", "asset not found: caf\xC3\xA9"},
        // Bytes that are not UTF-8 become U+FFFD, one for each maximal bad sequence.
        {"apphost://localhost/%FF%FEa", "asset not found: \xEF\xBF\xBD\xEF\xBF\xBD"
                                        "a"},
        {"apphost://localhost/%C3%28", "asset not found: \xEF\xBF\xBD("},
        {"apphost://localhost/%E2%82", "asset not found: \xEF\xBF\xBD"},
        // A "%" without two hex digits stays as it is.
        {"apphost://localhost/100%25%zz%4", "asset not found: 100%%zz%4"},
    };
    const asset_fixture::Table fixture({
        {"/assets/index-D1oxfW9g.js", std::string(asset_fixture::bundle)},
        {"/favicon.svg", std::string(asset_fixture::favicon)},
    });
    const AssetTable table = fixture.table();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.url);
        const PageResponse response = serve_page_request(table, origin, get(c.url));
        EXPECT_EQ(response.status, 500);
        expect_headers(response, "text/plain");
        EXPECT_EQ(response.body, bytes_of(c.body));
    }
    // The files that are there are still served.
    EXPECT_EQ(serve_page_request(table, origin, get("apphost://localhost/favicon.svg")).status,
              200);
}

// A stream that fails to decompress counts as absent, and the next key is tried.
TEST(ServePageRequest, FallsBackPastACorruptStream) {
    asset_fixture::Table fixture(asset_fixture::page_files());
    fixture.replace_stream("/favicon.svg", bytes_of("not a brotli stream"));
    const PageResponse icon =
        serve_page_request(fixture.table(), origin, get("apphost://localhost/favicon.svg"));
    EXPECT_EQ(icon.status, 200);
    // The type follows the requested name, not the file that was found.
    expect_headers(icon, "image/svg+xml");
    EXPECT_EQ(icon.body, bytes_of(asset_fixture::entry_document));

    fixture.replace_stream("/index.html", {});
    const PageResponse page =
        serve_page_request(fixture.table(), origin, get("apphost://localhost/index"));
    EXPECT_EQ(page.status, 500);
    expect_headers(page, "text/plain");
    EXPECT_EQ(page.body, bytes_of("asset not found: index"));
}

struct FallbackCase {
    std::vector<std::string> keys;
    std::string_view served;
};

// For "/guide/" the keys are tried in order: "/guide", "/guide.html", "/guide/index.html",
// "/index.html".
TEST(ResolveAsset, TriesTheFourKeysInOrder) {
    const FallbackCase cases[] = {
        {{"/guide", "/guide.html", "/guide/index.html", "/index.html"}, "/guide"},
        {{"/guide.html", "/guide/index.html", "/index.html"}, "/guide.html"},
        {{"/guide/index.html", "/index.html"}, "/guide/index.html"},
        {{"/index.html"}, "/index.html"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.served);
        std::vector<asset_fixture::File> files;
        for (const std::string& key : c.keys) {
            files.push_back({key, "<p>" + key + "</p>"});
        }
        const asset_fixture::Table fixture(files);
        const auto resolved = resolve_asset(fixture.table(), "/guide/");
        ASSERT_TRUE(resolved.ok()) << resolved.error().message;
        EXPECT_EQ(resolved->bytes, bytes_of("<p>" + std::string(c.served) + "</p>"));
        EXPECT_EQ(resolved->content_type, "text/html");
        EXPECT_FALSE(resolved->content_security_policy.has_value());
    }
}

// Files found under an ".html" key are rewritten as valid UTF-8, also when the request named
// something else and a fallback found them; every other file passes unchanged.
TEST(ResolveAsset, RereadsFilesFoundUnderHtmlKeysAsUtf8) {
    const std::string broken = "<p>caf\xC3\xA9 \xFF\xC3</p>";
    const std::string repaired = "<p>caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD</p>";
    const asset_fixture::Table fixture({
        {"/index.html", broken},
        {"/guide.html", broken},
        {"/manual/index.html", broken},
        {"/data.bin", broken},
    });
    const AssetTable table = fixture.table();
    struct Case {
        std::string_view path;
        const std::string& bytes;
    };
    const Case cases[] = {
        {"/", repaired},
        {"/guide", repaired},       // found as "/guide.html"
        {"/manual/", repaired},     // found as "/manual/index.html"
        {"/missing.bin", repaired}, // the entry document as the last fallback
        {"/data.bin", broken},      // found under its own name
    };
    for (const auto& [path, bytes] : cases) {
        const auto resolved = resolve_asset(table, path);
        ASSERT_TRUE(resolved.ok()) << path;
        EXPECT_EQ(resolved->bytes, bytes_of(bytes)) << path;
    }
}

TEST(RequestPath, CutsQueryAndFragmentThenTheOrigin) {
    struct Case {
        std::string_view url;
        std::string_view path;
    };
    const Case cases[] = {
        {"apphost://localhost", ""},
        {"apphost://localhost/", "/"},
        {"apphost://localhost/a/b.js?x=1#y", "/a/b.js"},
        {"apphost://localhost/a#b?c", "/a"},
        {"apphost://localhost?x", ""},
        {"apphost://localhostfoo", "foo"},
        {"apphost://other/a.js", ""},
        {"APPHOST://LOCALHOST/a.js", ""},
        {"http://localhost/a.js", ""},
        {"apphost://local", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(request_path(c.url, origin), c.path) << c.url;
    }
}

} // namespace
} // namespace runtime
