#pragma once

#include "runtime/result.hpp"
#include "shell/program_table.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace services::shell {

// A program to launch and its arguments, the address always one argument of its own.
struct OpenCommand {
    std::string program;
    std::vector<std::string> args;

    friend bool operator==(const OpenCommand&, const OpenCommand&) = default;
};

// The fixed directories searched for a named program. The caller's PATH is not consulted, so
// a page cannot make us start whatever happens to be first on it.
[[nodiscard]] std::vector<std::string> system_program_directories();

// The first executable file called `name` in `directories`; the text of ENOENT when none is.
[[nodiscard]] runtime::Result<std::string>
find_executable(std::string_view name, std::span<const std::string> directories);

// What opens `address` on Linux: the opener itself when no program is named (or the named one
// means the default handler), the named program's executable otherwise. ENOENT when the program
// does not exist on this system.
[[nodiscard]] runtime::Result<OpenCommand>
linux_open_command(const OpenWithProgram* program, const std::string& address,
                   const std::string& opener, std::span<const std::string> directories);

} // namespace services::shell
