#include "runtime/backend/backend.hpp"

namespace runtime::backend::modes {

// Only the bench build reports its first frame and ends by itself.
void watch_first_frame(Native&, std::size_t) {}

} // namespace runtime::backend::modes
