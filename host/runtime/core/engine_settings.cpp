#include "runtime/backend/engine_settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime {

namespace {

// mkdir -p with every folder it makes private to the user, as the engine's own folders are; then
// the folder must be one the program may keep its files in: a folder, its own, writable.
Result<void> make_folder(const char* what, const std::string& folder) {
    const std::string named = std::string("the ") + what + " folder " + folder;
    const auto cannot = [&](const char* verb, const std::string& reason) {
        return Error{std::string("cannot ") + verb + " " + named + ": " + reason,
                     ErrorCode::SystemError};
    };
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return cannot("create", std::strerror(errno));
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return cannot("create", std::strerror(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return cannot("create", std::strerror(ENOTDIR));
    }
    // Files written into another user's folder would be out of that user's reach, or the
    // writing fails part way; either way the folder is not this program's to use.
    if (status.st_uid != ::geteuid()) {
        return cannot("use", "it belongs to another user");
    }
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return cannot("use", std::strerror(errno));
    }
    return {};
}

std::string joined(const std::string& base, std::string_view name) {
    std::string path = base;
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path.append(name);
}

} // namespace

Result<EngineFolders> make_engine_folders(const EngineFolders& user_folders,
                                          std::string_view identifier) {
    EngineFolders folders{joined(user_folders.data, identifier),
                          joined(user_folders.cache, identifier)};
    for (const auto& [what, folder] :
         {std::pair{"data", &folders.data}, {"cache", &folders.cache}}) {
        if (auto made = make_folder(what, *folder); !made) {
            return made.error();
        }
    }
    return folders;
}

std::string language_of_locale(std::string_view locale) {
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

} // namespace runtime
