#include "runtime/builder.hpp"

namespace runtime {

AppBuilder::AppBuilder() = default;

AppBuilder& AppBuilder::add_service(std::unique_ptr<Service> service) {
    services_.push_back(std::move(service));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupFn setup) {
    setup_ = std::move(setup);
    return *this;
}

Result<void> AppBuilder::run(AppContext) && { return Error{"not yet built"}; }

} // namespace runtime
