#include "lib/run.hpp"

namespace app_lib {

void run() {}

} // namespace app_lib
