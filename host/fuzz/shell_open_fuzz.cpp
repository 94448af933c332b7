// Any `path` and `with` a page may send with "plugin:shell|open", through the real shell service
// with the default pattern. The worker pool only records what would be launched, and the opener
// does not exist, so nothing can run even if a check fails. What must hold for every call:
// - no address that fails the default pattern reaches the pool (the only way to the launcher);
//   this is judged by a plain matcher written from the pattern's meaning, with the word class
//   taken from GLib's Unicode tables, not by the regular-expression engine under test;
// - for addresses whose first character after the scheme is ASCII the verdict is exactly the
//   pattern's, both ways; the `with` text must name a program of the table;
// - an address holding a NUL, which could reach a program only cut short, is refused with its
//   own text before anything else about it is judged;
// - a call is either answered at once with its fixed refusal text or handed to the pool, never
//   both, and a launch that is dropped unrun never answers;
// - a launch of a named program that is not installed answers once, with the system's reason.
//
// Input: the first byte picks how the rest is read (see `decode`).

#include "fuzz_support.hpp"
#include "runtime/backend/call_message.hpp"
#include "runtime/service.hpp"
#include "shell/program_table.hpp"
#include "shell/shell_service.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <glib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;
using nlohmann::json;

constexpr std::string_view scope_refusal =
    "Scoped command argument at position 0 was found, but failed regex validation "
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
constexpr std::string_view invalid_path = "invalid args `path` for command `open`: ";
constexpr std::string_view invalid_with = "invalid args `with` for command `open`: ";

class RecordingPool final : public runtime::WorkerPool {
  public:
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    std::vector<std::function<void()>> tasks;
};

struct Service {
    runtime::AppConfig config;
    RecordingPool pool;
    // An opener that cannot exist, and no folders to find named programs in.
    services::shell::ShellService shell{"/nonexistent/opener/of/the/fuzz/target", {}};
};

Service& service() {
    static Service built;
    static const bool set_up = built.shell.setup({built.config, built.pool}).ok();
    require(set_up, "the shell service does not set up with the default configuration");
    return built;
}

// The fuzzer's bytes as call arguments.
runtime::CallArguments decode(std::string_view input) {
    const auto mode = static_cast<unsigned char>(input.front()) % 5;
    std::string_view rest = input.substr(1);
    switch (mode) {
    case 0: // the address alone
        return json{{"path", std::string(rest)}};
    case 1: { // address "\0" program
        const auto cut = rest.find('\0');
        if (cut == std::string_view::npos) {
            return json{{"path", std::string(rest)}, {"with", nullptr}};
        }
        return json{{"path", std::string(rest.substr(0, cut))},
                    {"with", std::string(rest.substr(cut + 1))}};
    }
    case 2: { // the arguments object as JSON text, with whatever types it holds
        if (rest.size() > 4096) {
            rest = rest.substr(0, 4096);
        }
        json args = json::parse(rest, nullptr, false);
        return args.is_discarded() ? json{{"path", std::string(rest)}} : args;
    }
    case 3: { // a program of the table, its letters' case chosen by the next byte
        if (rest.empty()) {
            return json::object();
        }
        const auto programs = services::shell::open_with_programs();
        const auto pick = static_cast<unsigned char>(rest.front());
        std::string with(programs[pick % programs.size()].accepted);
        for (std::size_t i = 0; i < with.size(); ++i) {
            if (((pick >> (i % 8)) & 1) != 0 && with[i] >= 'a' && with[i] <= 'z') {
                with[i] = static_cast<char>(with[i] - 'a' + 'A');
            }
        }
        return json{{"path", std::string(rest.substr(1))}, {"with", with}};
    }
    default: // a byte payload instead of an object
        return std::vector<std::uint8_t>(rest.begin(), rest.end());
    }
}

enum class Verdict { Accept, Refuse, Unsure };

// Word characters in the widest sense any reading of `\w` gives them: letters, marks, numbers
// and connector punctuation.
bool widely_a_word_character(char32_t c) {
    switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

bool ascii_word_character(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The default pattern read as what it means: one of the four schemes, a word character, then
// at least one more character that is not a line feed. Unsure only where readings of `\w`
// differ, which is never for ASCII.
Verdict default_pattern_verdict(std::string_view address) {
    if (!fuzz::is_valid_utf8(address)) {
        return Verdict::Refuse;
    }
    std::string_view rest;
    bool has_scheme = false;
    for (const std::string_view scheme : {"mailto:", "tel:", "http://", "https://"}) {
        if (address.starts_with(scheme)) {
            rest = address.substr(scheme.size());
            has_scheme = true;
            break;
        }
    }
    if (!has_scheme) {
        return Verdict::Refuse;
    }
    const auto first = fuzz::read_code_point(rest);
    if (!first || !widely_a_word_character(first->value)) {
        return Verdict::Refuse;
    }
    const auto second = fuzz::read_code_point(rest.substr(first->length));
    if (!second || second->value == U'\n') {
        return Verdict::Refuse;
    }
    return ascii_word_character(first->value) ? Verdict::Accept : Verdict::Unsure;
}

// What the arguments say before the pattern is asked: a refusal text, or the program named.
struct ArgumentCheck {
    bool refused = false;
    std::string text; // the whole text, or its start when `prefix_only`
    bool prefix_only = false;
    std::string path;
    const services::shell::OpenWithProgram* program = nullptr;
};

ArgumentCheck refusal(std::string text, bool prefix_only = false) {
    ArgumentCheck check;
    check.refused = true;
    check.text = std::move(text);
    check.prefix_only = prefix_only;
    return check;
}

ArgumentCheck check_arguments(const runtime::CallArguments& args) {
    const auto* object = std::get_if<json>(&args);
    if (object == nullptr) {
        return refusal(std::string(invalid_path) +
                       "command open expected a value for key path but the IPC call used a bytes "
                       "payload");
    }
    const auto member = [&](const char* key) -> const json* {
        if (!object->is_object()) {
            return nullptr;
        }
        const auto found = object->find(key);
        return found == object->end() ? nullptr : &*found;
    };
    const json* path = member("path");
    if (path == nullptr) {
        return refusal(std::string(invalid_path) + "command open missing required key path");
    }
    if (!path->is_string()) {
        return refusal(std::string(invalid_path) + "invalid type: ", true);
    }
    ArgumentCheck check;
    check.path = path->get<std::string>();
    if (check.path.find('\0') != std::string::npos) {
        return refusal(std::string(invalid_path) +
                       "the address holds a NUL character, so it cannot be handed to the opener "
                       "whole");
    }
    const json* with = member("with");
    if (with == nullptr || with->is_null()) {
        return check;
    }
    if (!with->is_string()) {
        return refusal(std::string(invalid_with) + "invalid type: ", true);
    }
    const std::string text = with->get<std::string>();
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const auto& program : services::shell::open_with_programs()) {
        if (program.accepted == lower) {
            check.program = &program;
            return check;
        }
    }
    return refusal(std::string(invalid_with) + "unknown program " + text);
}

void check_reply_script(const runtime::CallAnswer& answer) {
    runtime::CallMessage route;
    route.callback = 1;
    route.error = 2;
    const std::string script = runtime::reply_script(route, answer);
    for (const char c : script) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte < 0x7F && c != '<', "a reply script is not plain safe ASCII");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Service& s = service();
    const runtime::CallArguments args = decode(fuzz::as_text(data, size));

    std::vector<runtime::CallAnswer> answers;
    runtime::HostCall call;
    call.command = "plugin:shell|open";
    call.args = args;
    call.url = "apphost://localhost/";
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = [&answers](runtime::CallAnswer answer) { answers.push_back(std::move(answer)); };
    require(s.shell.handle("open", call), "the service does not know open");

    const bool launched = !s.pool.tasks.empty();
    require(s.pool.tasks.size() <= 1, "one call was handed to the pool more than once");
    require(launched != (answers.size() == 1) && answers.size() <= 1,
            "a call was not either answered at once or handed to the pool");
    for (const auto& answer : answers) {
        check_reply_script(answer);
    }

    const ArgumentCheck expected = check_arguments(args);
    if (expected.refused) {
        require(!launched, "a call with bad arguments reached the pool");
        require(!answers[0].ok && answers[0].value.is_string(), "a refusal is not a text");
        const auto text = answers[0].value.get<std::string>();
        require(expected.prefix_only
                    ? text.starts_with(expected.text) && text.size() > expected.text.size()
                    : text == expected.text,
                "a bad argument got another refusal than its own");
        return 0;
    }

    const Verdict verdict = default_pattern_verdict(expected.path);
    if (launched) {
        require(verdict != Verdict::Refuse,
                "an address the default pattern refuses reached the pool");
    } else {
        require(verdict != Verdict::Accept, "an address the default pattern admits was refused");
        require(!answers[0].ok && answers[0].value == json(scope_refusal),
                "a refused address got another text than the pattern's refusal");
        return 0;
    }

    auto task = std::move(s.pool.tasks.front());
    s.pool.tasks.clear();
    // Only named programs are looked up before anything starts; with no folders to look in,
    // they fail without a process. The opener would fork, so its launch is dropped unrun.
    const bool forks = expected.program == nullptr ||
                       expected.program->linux_launch == services::shell::LinuxLaunch::Opener;
    if (!forks) {
        task();
    }
    task = nullptr;
    if (forks) {
        require(answers.empty(), "a launch answered although it never ran");
        return 0;
    }
    require(answers.size() == 1, "a launch did not answer once");
    require(!answers[0].ok &&
                answers[0].value == json("Scoped shell IO error: No such file or directory"),
            "a program that is not installed got another answer");
    return 0;
}
