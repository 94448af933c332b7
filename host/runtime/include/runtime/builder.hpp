#pragma once

#include "runtime/context.hpp"
#include "runtime/program.hpp"
#include "runtime/result.hpp"
#include "runtime/service.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace runtime {

using SetupFn = std::function<Result<void>()>;

// Puts an application together. `run` is the platform backend's: it has the core build the
// platform-neutral description of the application, then only maps that onto its toolkit.
class AppBuilder {
  public:
    AppBuilder();

    AppBuilder& add_service(std::unique_ptr<Service> service);
    AppBuilder& setup(SetupFn setup);
    // How the shell speaks of the program and ends a failed start; the defaults name nothing.
    AppBuilder& program(ProgramSettings settings);

    // Builds the application and runs its event loop on the calling thread. Returns only with
    // the error that stopped the start; otherwise the process ends with the loop's exit status,
    // through end_process (report.hpp).
    Result<void> run(AppContext context) &&;

  private:
    std::vector<std::unique_ptr<Service>> services_;
    SetupFn setup_;
    ProgramSettings program_;
};

} // namespace runtime
