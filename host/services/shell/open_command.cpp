/*
 * Turns a request to open an address into a program and its argument list, without launching
 * anything. linux_open_command chooses between the given opener and a named program, which
 * find_executable looks up in the directories the caller passes.
 */
#include "shell/open_command.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace services::shell {

namespace {

runtime::Error not_found() {
    return runtime::Error{std::system_category().message(ENOENT), runtime::ErrorCode::NotFound};
}

} // namespace

std::vector<std::string> system_program_directories() {
    return {"/usr/local/bin", "/usr/bin", "/bin", "/snap/bin"};
}

runtime::Result<std::string> find_executable(std::string_view name,
                                             std::span<const std::string> directories) {
    // A bare name only: anything with a separator would reach outside the directories.
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return not_found();
    }
    // Order decides: given {"/usr/local/bin", "/usr/bin"}, a copy in the first hides one in the
    // second.
    for (const std::string& directory : directories) {
        std::string candidate = directory + "/" + std::string(name);
        struct stat status {};
        // stat follows symbolic links, so a link to a program counts. The regular-file test is
        // needed because X_OK also succeeds on a directory that may be searched.
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return not_found();
}

runtime::Result<OpenCommand> linux_open_command(const OpenWithProgram* program,
                                                const std::string& address,
                                                const std::string& opener,
                                                std::span<const std::string> directories) {
    if (program == nullptr || program->linux_launch == LinuxLaunch::Opener) {
        return OpenCommand{opener, {address}};
    }
    if (program->linux_launch == LinuxLaunch::Unavailable) {
        return not_found();
    }
    auto executable = find_executable(program->linux_executable, directories);
    if (!executable) {
        return executable.error();
    }
    OpenCommand command{std::move(executable).value(), {}};
    // An empty argument is left out, not passed as an empty string; with "--new" the list becomes
    // {"--new", address}.
    if (!program->linux_argument.empty()) {
        command.args.emplace_back(program->linux_argument);
    }
    command.args.push_back(address);
    return command;
}

} // namespace services::shell
