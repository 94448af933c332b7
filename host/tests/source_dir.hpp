#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace test_support {

// The checkout the tests read their fixtures from. CTest passes it in TEST_SOURCE_DIR rather than
// the compiler in a definition, so that no object holds the path and a clone elsewhere finds the
// tests' objects in ccache.
[[nodiscard]] inline std::filesystem::path source_dir() {
    const char* dir = std::getenv("TEST_SOURCE_DIR");
    if (dir == nullptr || *dir == '\0') {
        throw std::runtime_error("TEST_SOURCE_DIR names no checkout: run the tests through ctest, "
                                 "or set it to the checkout's folder");
    }
    return dir;
}

} // namespace test_support
