#pragma once

namespace app_lib {

// Builds the application context and runs the window shell; normally never returns.
void run();

} // namespace app_lib
