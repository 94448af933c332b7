/*
 * Matches shell wildcards through fnmatch without flags, so `*` also matches `/`.
 */
#include "platform.hpp"

#include <fnmatch.h>

namespace runtime::platform {

bool glob_matches(const char* pattern, const char* text) {
    return fnmatch(pattern, text, 0) == 0;
}

} // namespace runtime::platform
