#include "own_folder.hpp"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::gtk {

Result<void> make_own_folder(const std::string& what, const std::string& folder) {
    const std::string named = "the " + what + " folder " + folder;
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return Error{"cannot create " + named + ": " + std::strerror(errno),
                     ErrorCode::SystemError};
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return Error{"cannot use " + named + ": " + std::strerror(errno), ErrorCode::SystemError};
    }
    // Files written into another user's folder would be out of that user's reach, or the
    // writing fails part way; either way the folder is not this program's to use.
    if (status.st_uid != ::geteuid()) {
        return Error{"cannot use " + named + ": it belongs to another user",
                     ErrorCode::SystemError};
    }
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return Error{"cannot use " + named + ": " + std::strerror(errno), ErrorCode::SystemError};
    }
    return {};
}

} // namespace runtime::gtk
