/*
 * Turns version text into three numbers plus optional pre-release and build strings, and back
 * again. Parsing peels the text from the right: the build after '+', then the pre-release after
 * '-', and what is left must be three numbers separated by dots. A failure quotes the whole input,
 * not the part that was refused.
 */
#include "runtime/semver.hpp"

#include <charconv>

namespace runtime {

namespace {

Result<std::uint64_t> parse_number(std::string_view part, std::string_view whole) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars reads "01" as 1, so leading zeros are refused separately; a lone "0" passes.
    bool leading_zero = part.size() > 1 && part.front() == '0';
    if (part.empty() || error != std::errc{} || end != part.data() + part.size() || leading_zero) {
        return Error{"invalid version \"" + std::string(whole) + "\"", ErrorCode::InvalidValue};
    }
    return value;
}

} // namespace

Result<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    auto core = text;
    // Cut '+' first, since build text may hold a '-': "1.2.3+a-b" has build "a-b" and no
    // pre-release.
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        version.build = std::string(core.substr(plus + 1));
        core = core.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        version.pre = std::string(core.substr(dash + 1));
        core = core.substr(0, dash);
    }
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = i < 2 ? core.find('.') : core.size();
        if (dot == std::string_view::npos) {
            return Error{"invalid version \"" + std::string(text) + "\"", ErrorCode::InvalidValue};
        }
        auto number = parse_number(core.substr(0, dot), text);
        if (!number) {
            return number.error();
        }
        *fields[i] = *number;
        core = i < 2 ? core.substr(dot + 1) : std::string_view{};
    }
    return version;
}

std::string SemVer::to_string() const {
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) {
        text += "-" + pre;
    }
    if (!build.empty()) {
        text += "+" + build;
    }
    return text;
}

} // namespace runtime
