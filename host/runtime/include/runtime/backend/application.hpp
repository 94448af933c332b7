#pragma once

#include "runtime/backend/thread_pool.hpp"
#include "runtime/builder.hpp"
#include "runtime/context.hpp"
#include "runtime/dispatch.hpp"
#include "runtime/menu.hpp"
#include "runtime/program.hpp"
#include "runtime/result.hpp"
#include "runtime/service.hpp"

#include <memory>
#include <string>
#include <vector>

namespace runtime {

// A window as the backend creates it: its settings, where its view goes first, and the page
// scripts that follow the backend's own message channel.
struct WindowDescription {
    const WindowSettings* settings = nullptr;
    std::string start_address;
    std::vector<std::string> page_scripts;
};

// The application put together from the builder and the context: everything a backend maps onto
// its toolkit, decided already. Lives until the process ends.
struct Application {
    AppContext context;
    ProgramSettings program;
    std::vector<std::unique_ptr<Service>> services;
    SetupFn setup;
    std::unique_ptr<ThreadPool> workers;
    std::string invoke_key;
    // The origins whose pages count as the application's own, the page scheme's first.
    std::vector<std::string> page_origins;
    std::unique_ptr<CallDispatcher> dispatcher;
    MenuBar menu;
    AboutOptions about;
    // The windows created at start, in the configuration's order.
    std::vector<WindowDescription> windows;
};

// Sets the services up, draws the run's invocation key and builds the dispatcher, the menu and
// each window's page scripts. An error when the configuration has no window or a service
// cannot be set up. Each backend's AppBuilder::run calls this, then maps the result onto its
// toolkit (defined in the backend, so that a program links the core and one backend in any
// order).
[[nodiscard]] Result<std::unique_ptr<Application>>
build_application(AppContext context, std::vector<std::unique_ptr<Service>> services, SetupFn setup,
                  ProgramSettings program);

} // namespace runtime
