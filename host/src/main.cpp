/*
 * Enters the program and hands control straight to app_lib::run().
 */
#include "lib/run.hpp"

namespace app {

void main() {
    app_lib::run();
}

} // namespace app

int main() {
    app::main();
    return 0;
}
