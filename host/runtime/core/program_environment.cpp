/*
 * Sets environment variables for the program itself, remembering each name it set, and gives back
 * the environment without those names, with one lock over both.
 */
#include "runtime/program_environment.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace runtime {

namespace {

std::mutex names_lock;

// The names the program set, which the user's environment leaves out.
std::vector<std::string>& program_names() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

bool set_program_variable(const std::string& name, const std::string& value) {
    const std::lock_guard lock(names_lock);
    // setenv without overwriting also succeeds when the name exists, so this check is what keeps a
    // variable the user set from being recorded and left out.
    if (std::getenv(name.c_str()) != nullptr) {
        return false;
    }
    if (::setenv(name.c_str(), value.c_str(), 0) != 0) {
        return false;
    }
    auto& names = program_names();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
    return true;
}

std::vector<std::string> user_environment() {
    const std::lock_guard lock(names_lock);
    const auto& names = program_names();
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Without a "=" the whole entry counts as the name.
        const std::string_view name = text.substr(0, text.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            entries.emplace_back(text);
        }
    }
    return entries;
}

} // namespace runtime
