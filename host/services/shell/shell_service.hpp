#pragma once

#include "runtime/service.hpp"
#include "shell/open_pattern.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services::shell {

// The open-address service: "plugin:shell|open" opens a web, mail or phone address with the
// default handler or a named program, once the address has passed the open pattern.
class ShellService final : public runtime::Service {
  public:
    // `opener` opens an address with the user's default handler; named programs are looked up
    // in `program_directories`.
    explicit ShellService(std::string opener,
                          std::vector<std::string> program_directories = default_directories());

    [[nodiscard]] std::string_view name() const override;
    runtime::Result<void> setup(const runtime::ServiceContext& context) override;
    [[nodiscard]] std::string page_script() const override;
    bool handle(std::string_view command, runtime::HostCall& call) override;

  private:
    static std::vector<std::string> default_directories();
    void open(runtime::HostCall& call) const;

    std::string opener_;
    std::vector<std::string> program_directories_;
    // Set once in setup and read-only afterwards; none when opening is switched off.
    std::optional<OpenPattern> open_pattern_;
    runtime::WorkerPool* workers_ = nullptr;
};

// The program that opens addresses with the user's default handler: the packager's choice
// (opener.cpp, in the service's library), or the end-to-end tests' recording opener in the
// programs they drive, which link their own opener.cpp ahead of the library.
[[nodiscard]] std::string opener_program();

// The service as the application registers it, opening through the program's opener.
[[nodiscard]] std::unique_ptr<runtime::Service> make_service();

} // namespace services::shell
