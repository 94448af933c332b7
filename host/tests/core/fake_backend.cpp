#include "fake_backend.hpp"

#include "runtime/builder.hpp"

#include <utility>

namespace runtime {

namespace {

std::unique_ptr<Application> received;

} // namespace

// A backend's one duty, here without a toolkit: it receives the finished description.
Result<void> AppBuilder::run(AppContext context) && {
    auto app = build_application(std::move(context), std::move(services_), std::move(setup_),
                                 std::move(program_));
    if (!app) {
        return app.error();
    }
    received = std::move(app).value();
    return {};
}

std::unique_ptr<Application> fake_backend::take_application() {
    return std::move(received);
}

} // namespace runtime
