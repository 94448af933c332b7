/*
 * Runs the script from ShellService::page_script() in a simulated page and checks which link
 * clicks it turns into a call to the host. A table of clicks becomes a JSON list, run_in_page
 * hands script and list to node through files, and the text that node prints comes back to be
 * parsed as JSON. Results carry no name that is checked; they are paired with clicks by position,
 * so the page run has to answer in the order of the cases.
 */
#include "recording_program.hpp"
#include "shell/shell_service.hpp"
#include "source_dir.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace services::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The link handler runs in a simulated page (the page's own test tooling, jsdom under node).
// Without that tooling installed the test has nothing to run the script in and is skipped.
std::optional<std::string> run_in_page(const std::string& script, const json& cases) {
    const fs::path root = test_support::source_dir();
    // Either piece missing gives nullopt, which the caller turns into a skip instead of a failure.
    // The shell returns a non-zero status when it cannot find node, so that case ends here too.
    if (!fs::exists(root / "node_modules" / "jsdom") ||
        std::system("node --version >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    // Has to stay in scope until pclose has waited for node, which reads both files from this
    // folder.
    shell_fixture::TempFolder folder;
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before node starts reading.
    std::ofstream(folder.path() / "script.js") << script;
    std::ofstream(folder.path() / "cases.json") << cases.dump();
    const std::string command = "node '" +
                                (root / "host/tests/shell/link_handler_page.mjs").string() + "' '" +
                                root.string() + "' '" + (folder.path() / "script.js").string() +
                                "' '" + (folder.path() / "cases.json").string() + "'";
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the output, which ends the loop. pclose closes the pipe, so
    // whatever is not read before it would be lost.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), output)) > 0;) {
        text.append(buffer.data(), n);
    }
    const int status = ::pclose(output);
    // An ASSERT macro returns without a value and would not compile in this function. After a
    // failed run the text is still returned, and json::parse in the caller throws if it is not
    // valid JSON.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the page run failed";
    return text;
}

// One click and its expected outcome. The click member holds an element id, found in the html or
// added by the setup script; an empty opened means no call to the host and a click whose default
// action is left alone.
struct Click {
    std::string name;
    std::string url;
    std::string html;
    std::string click;
    std::optional<std::string> opened; // the address sent to the host, if any
    // Serves pages that markup cannot express: an HTML parser closes an open link when the next
    // one begins, so a link inside a link has to be built through the DOM.
    std::string setup = {};            // a script run once the page has loaded
};

TEST(ShellLinkHandler, SendsNewContextLinksToTheHost) {
    const std::string app = "apphost://localhost/";
    const std::string site = "https://example.com/dir/";
    const std::vector<Click> clicks = {
        {"web link for a new context", app,
         R"(<a id="t" href="https://example.com/" target="_blank">x</a>)", "t",
         "https://example.com/"},
        {"plain web link", app,
         R"(<a id="t" href="http://example.com/p?q=1" target="_blank">x</a>)", "t",
         "http://example.com/p?q=1"},
        {"mail link", app, R"(<a id="t" href="mailto:me@example.com" target="_blank">x</a>)", "t",
         "mailto:me@example.com"},
        {"phone link", app, R"(<a id="t" href="tel:+41441234567" target="_blank">x</a>)", "t",
         "tel:+41441234567"},
        {"click inside the link", app,
         R"(<a href="https://example.com/" target="_blank"><span><b id="t">x</b></span></a>)", "t",
         "https://example.com/"},
        {"scheme written in capitals is resolved", app,
         R"(<a id="t" href="HTTPS://EXAMPLE.COM" target="_blank">x</a>)", "t",
         "https://example.com/"},
        {"relative link resolved against a web page", site,
         R"(<a id="t" href="../page" target="_blank">x</a>)", "t", "https://example.com/page"},
        {"link in the same context", app, R"(<a id="t" href="https://example.com/">x</a>)", "t",
         std::nullopt},
        {"named context", app, R"(<a id="t" href="https://example.com/" target="other">x</a>)", "t",
         std::nullopt},
        {"own page", app, R"(<a id="t" href="/about" target="_blank">x</a>)", "t", std::nullopt},
        {"other scheme", app, R"(<a id="t" href="ftp://example.com/" target="_blank">x</a>)", "t",
         std::nullopt},
        {"script address", app, R"(<a id="t" href="javascript:void 0" target="_blank">x</a>)", "t",
         std::nullopt},
        {"link without address", app, R"(<a id="t" target="_blank">x</a>)", "t", std::nullopt},
        {"no link", app,
         R"(<p><a href="https://example.com/" target="_blank">x</a><span id="t">y</span></p>)", "t",
         std::nullopt},
        // Only the nearest link counts, even when one around it would qualify.
        {"nearest link decides", app,
         R"(<div id="outer"><a href="https://example.com/" target="_blank" id="o"></a></div>)", "t",
         std::nullopt,
         "const inner = document.createElement('a'); inner.id = 't'; inner.href = '/here';"
         "inner.target = '_blank'; document.getElementById('o').appendChild(inner);"},
    };
    json cases = json::array();
    // The whole table is added once per flag value, early cases first. The lookup by remainder
    // further down relies on this layout.
    for (const bool early : {true, false}) {
        for (const Click& click : clicks) {
            cases.push_back({{"url", click.url},
                             {"html", click.html},
                             {"click", click.click},
                             {"setup", click.setup},
                             {"early", early}});
        }
    }

    const auto output = run_in_page(ShellService("/bin/true").page_script(), cases);
    if (!output) {
        GTEST_SKIP() << "node with jsdom is not installed";
    }
    const json results = json::parse(*output);
    // Must hold before the loop, which indexes results by the positions in cases.
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // With 15 clicks there are 30 cases; case 17 gives 17 % 15 = 2, the mail link in its
        // second, non-early run.
        const Click& click = clicks[i % clicks.size()];
        const std::string name = click.name + (cases[i]["early"] ? " (at document start)" : "");
        // Comparing whole arrays also catches surplus calls: an ignored click must leave the list
        // empty, and a forwarded one must leave exactly one entry.
        json expected_calls = json::array();
        if (click.opened) {
            expected_calls.push_back(
                {{"command", "plugin:shell|open"}, {"args", {{"path", *click.opened}}}});
        }
        EXPECT_EQ(results[i]["invoked"], expected_calls) << name;
        EXPECT_EQ(results[i]["prevented"], click.opened.has_value()) << name;
    }
}

} // namespace
} // namespace services::shell
