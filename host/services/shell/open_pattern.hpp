#pragma once

#include "runtime/result.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace services::shell {

// The pattern in force when the configuration does not narrow it: mail, phone and web addresses
// whose scheme is followed by at least one word character and one more character.
inline constexpr std::string_view default_open_pattern =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// A compiled address pattern. `\w` is any Unicode word character and `.` any character but a
// line feed. Copies share the compiled form, which is read-only and safe to use from any thread.
class OpenPattern {
  public:
    // A search pattern: it may match anywhere unless it anchors itself.
    [[nodiscard]] static runtime::Result<OpenPattern> search(std::string source);
    // A pattern that must cover the whole address, whatever alternations it holds.
    [[nodiscard]] static runtime::Result<OpenPattern> whole(std::string source);

    [[nodiscard]] bool matches(std::string_view address) const;
    [[nodiscard]] const std::string& source() const { return source_; }

  private:
    struct Compiled;

    OpenPattern(std::string source, std::shared_ptr<const Compiled> compiled)
        : source_(std::move(source)), compiled_(std::move(compiled)) {}
    [[nodiscard]] static runtime::Result<OpenPattern> compile(std::string source,
                                                              std::uint32_t options);

    std::string source_;
    std::shared_ptr<const Compiled> compiled_;
};

// The `open` member of the configuration's "shell" entry, read as the pattern in force: the
// default when it is absent, null or true; none when it is false (every open call is refused);
// "^" + s + "$" for a string s. An error when the setting has another form or does not compile.
[[nodiscard]] runtime::Result<std::optional<OpenPattern>>
open_pattern_from_config(const std::map<std::string, nlohmann::json>& plugins);

} // namespace services::shell
