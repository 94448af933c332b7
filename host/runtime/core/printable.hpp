#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Text as it goes into a line on standard error, where much of it comes from outside (an
// address, a path, another program's words): every control character is escaped (the C0
// controls, DEL and the C1 controls U+0080 to U+009F), so is every character that breaks a line
// or reorders it where it is read as Unicode (the line and paragraph separators U+2028 and
// U+2029, the bidirectional embeddings and overrides U+202A to U+202E, isolates U+2066 to
// U+2069 and marks U+200E, U+200F and U+061C), and so is every byte that is not part of
// well-formed UTF-8, so that nothing can split the line, fake another, or drive the terminal
// (U+009B begins a control sequence there as ESC [ does). Line feed, carriage return and tab
// read "\n", "\r" and "\t", a backslash "\\", the other controls "\x7f" and "\u009b", the
// separators and bidirectional controls "\u2028" and "\u202e", and a stray byte "\xff".
// Everything else, the rest of Unicode among it, stays as it is.
[[nodiscard]] std::string printable(std::string_view text);

} // namespace runtime
