#include "shell/open_pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <array>
#include <memory>
#include <new>
#include <pcre2.h>
#include <string>

namespace services::shell {

struct OpenPattern::Compiled {
    pcre2_code* code = nullptr;

    explicit Compiled(pcre2_code* compiled) : code(compiled) {}
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

struct ContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

std::string error_text(int code) {
    std::array<PCRE2_UCHAR, 256> buffer{};
    if (pcre2_get_error_message(code, buffer.data(), buffer.size()) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(buffer.data());
}

} // namespace

runtime::Result<OpenPattern> OpenPattern::search(std::string source) {
    return compile(std::move(source), 0);
}

runtime::Result<OpenPattern> OpenPattern::whole(std::string source) {
    // Anchoring through the engine rather than the text: "^a|b$" would otherwise accept any
    // address that merely ends in "b".
    return compile(std::move(source), PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

runtime::Result<OpenPattern> OpenPattern::compile(std::string source, std::uint32_t options) {
    // A line feed is the only line end, so `.` refuses it and nothing else.
    std::unique_ptr<pcre2_compile_context, ContextFree> context(
        pcre2_compile_context_create(nullptr));
    if (!context) {
        throw std::bad_alloc();
    }
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);

    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                      options | PCRE2_UTF | PCRE2_UCP, &error_code, &error_offset, context.get());
    if (code == nullptr) {
        return runtime::Error{"invalid regex " + source + ": " + error_text(error_code) +
                                  " at offset " + std::to_string(error_offset),
                              runtime::ErrorCode::InvalidConfiguration};
    }
    return OpenPattern(std::move(source), std::make_shared<const Compiled>(code));
}

bool OpenPattern::matches(std::string_view address) const {
    // A program's arguments end at the first NUL: such an address could only be launched cut
    // short, as an address the pattern never judged.
    if (address.find('\0') != std::string_view::npos) {
        return false;
    }
    // Match data is per call, so one pattern can serve several threads at once.
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
    if (!data) {
        throw std::bad_alloc();
    }
    // Any failure, including an address that is not valid UTF-8, counts as no match.
    const char* subject = address.empty() ? "" : address.data();
    return pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject), address.size(), 0, 0,
                       data.get(), nullptr) >= 0;
}

runtime::Result<std::optional<OpenPattern>>
open_pattern_from_config(const std::map<std::string, nlohmann::json>& plugins) {
    using Pattern = std::optional<OpenPattern>;
    const auto default_pattern = []() -> runtime::Result<Pattern> {
        auto pattern = OpenPattern::search(std::string(default_open_pattern));
        if (!pattern) {
            return pattern.error();
        }
        return Pattern(std::move(pattern).value());
    };

    const auto entry = plugins.find("shell");
    if (entry == plugins.end() || entry->second.is_null()) {
        return default_pattern();
    }
    if (!entry->second.is_object()) {
        return runtime::Error{"invalid shell settings: expected an object",
                              runtime::ErrorCode::InvalidConfiguration};
    }
    const auto setting = entry->second.find("open");
    if (setting == entry->second.end() || setting->is_null()) {
        return default_pattern();
    }
    if (setting->is_boolean()) {
        return setting->get<bool>() ? default_pattern() : runtime::Result<Pattern>(Pattern());
    }
    if (setting->is_string()) {
        auto pattern = OpenPattern::whole("^" + setting->get<std::string>() + "$");
        if (!pattern) {
            return pattern.error();
        }
        return Pattern(std::move(pattern).value());
    }
    return runtime::Error{"invalid shell settings: `open` must be true, false or a pattern",
                          runtime::ErrorCode::InvalidConfiguration};
}

} // namespace services::shell
