#pragma once

#include "runtime/call.hpp"
#include "runtime/config.hpp"
#include "runtime/result.hpp"
#include "runtime/worker_pool.hpp"

#include <string>
#include <string_view>

namespace runtime {

struct ServiceContext {
    const AppConfig& config;
    WorkerPool& workers;
};

// A named group of page-callable commands ("shell" answers "plugin:shell|…").
class Service {
  public:
    virtual ~Service() = default;
    [[nodiscard]] virtual std::string_view name() const = 0;
    // Called once while the application is built; an error stops the start.
    virtual Result<void> setup(const ServiceContext& context) = 0;
    // A script the page runs at document start (the caller wraps it in a function), or empty.
    [[nodiscard]] virtual std::string page_script() const { return {}; }
    // Takes the bare command name ("open"); false when the service has no such command.
    virtual bool handle(std::string_view command, HostCall& call) = 0;
};

} // namespace runtime
