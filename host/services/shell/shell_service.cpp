#include "shell/shell_service.hpp"

#include "runtime/call_args.hpp"
#include "shell/launcher.hpp"
#include "shell/link_handler.hpp"
#include "shell/open_address.hpp"
#include "shell/open_command.hpp"
#include "shell/program_table.hpp"

#include <utility>

namespace services::shell {

namespace {

constexpr std::string_view scope_refusal =
    "Scoped command argument at position 0 was found, but failed regex validation ";
constexpr std::string_view nul_refusal =
    "invalid args `path` for command `open`: the address holds a NUL character, so it cannot "
    "be handed to the opener whole";

} // namespace

ShellService::ShellService(std::string opener, std::vector<std::string> program_directories)
    : opener_(std::move(opener)), program_directories_(std::move(program_directories)) {}

std::string_view ShellService::name() const {
    return service_name;
}

std::vector<std::string> ShellService::default_directories() {
    return system_program_directories();
}

runtime::Result<void> ShellService::setup(const runtime::ServiceContext& context) {
    auto pattern = open_pattern_from_config(context.config.plugins);
    if (!pattern) {
        return pattern.error();
    }
    open_pattern_ = std::move(pattern).value();
    workers_ = &context.workers;
    return {};
}

std::string ShellService::page_script() const {
    return link_handler_script();
}

bool ShellService::handle(std::string_view command, runtime::HostCall& call) {
    // The process commands (execute, spawn, kill, stdin_write) are not built: the grant table
    // refuses them before any call could reach this service.
    if (command != open_command_name) {
        return false;
    }
    open(call);
    return true;
}

void ShellService::open(runtime::HostCall& call) const {
    runtime::ReplyFn reply = std::move(call.reply);
    const auto refuse = [&](std::string text) {
        reply(runtime::CallAnswer::failure(std::move(text)));
    };
    if (workers_ == nullptr) {
        return refuse("the shell service was not set up");
    }

    // Arguments and scope are checked here, on the calling thread; only the launch, which may
    // block on the file system and on fork, goes to the worker pool.
    auto path = runtime::required_string_arg(call, open_path_argument, open_command_name);
    if (!path) {
        return refuse(path.error().message);
    }
    // Program arguments end at the first NUL, so such an address would reach the opener cut
    // short, as another address than the one checked below.
    if (path->find('\0') != std::string::npos) {
        return refuse(std::string(nul_refusal));
    }
    auto with = runtime::optional_string_arg(call, "with", open_command_name);
    if (!with) {
        return refuse(with.error().message);
    }
    const OpenWithProgram* program = nullptr;
    if (with->has_value()) {
        program = find_program(**with);
        if (program == nullptr) {
            return refuse("invalid args `with` for command `open`: unknown program " + **with);
        }
    }

    if (!open_pattern_) {
        // The configuration switched opening off: its `open` setting must be true or a pattern
        // to allow it. No log sink is installed to carry that warning, so only the refusal
        // remains.
        return refuse(std::string(scope_refusal) + "host^");
    }
    if (!open_pattern_->matches(*path)) {
        return refuse(std::string(scope_refusal) + open_pattern_->source());
    }

    workers_->spawn([program, address = std::move(path).value(), opener = opener_,
                     directories = program_directories_, reply = std::move(reply)] {
        auto command = linux_open_command(program, address, opener, directories);
        auto launched = command ? launch_detached(command->program, command->args)
                                : runtime::Result<void>(command.error());
        reply(launched ? runtime::CallAnswer::success()
                       : runtime::CallAnswer::failure("Scoped shell IO error: " +
                                                      launched.error().message));
    });
}

std::unique_ptr<runtime::Service> make_service() {
    return std::make_unique<ShellService>(opener_program());
}

} // namespace services::shell
