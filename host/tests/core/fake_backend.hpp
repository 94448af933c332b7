#pragma once

#include "application.hpp"

#include <memory>

namespace runtime::fake_backend {

// The application the last AppBuilder::run handed to this backend, or null. The fake backend
// maps nothing onto a toolkit and runs no event loop: it keeps the description for the test.
[[nodiscard]] std::unique_ptr<Application> take_application();

} // namespace runtime::fake_backend
