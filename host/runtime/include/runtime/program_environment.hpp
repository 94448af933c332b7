#pragma once

#include <string>
#include <vector>

namespace runtime {

// Sets `name` to `value` in this process's environment, where the libraries of the program and
// the helper processes they start read it, and remembers that the program set it. A name the
// user set is left as the user set it: the user's choice stands (for one, to try the program
// with an engine option of their own). Returns whether the program set it. To be called while
// the program starts, before any other thread reads the environment.
bool set_program_variable(const std::string& name, const std::string& value);

// This process's environment as "NAME=value" entries, without the variables the program set
// through set_program_variable: what a program started for the user (a browser, say) is given,
// the user's environment rather than the settings meant for the program's own libraries.
[[nodiscard]] std::vector<std::string> user_environment();

} // namespace runtime
