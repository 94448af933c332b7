/*
 * Keeps each thread's given name in thread-local storage and passes it to the system except on the
 * first thread; lookups fall back to "main" or the system's name.
 */
#include "runtime/thread_name.hpp"

#include "platform.hpp"

namespace runtime {

namespace {

// Empty until the thread is named.
thread_local std::string given_name;

} // namespace

void name_this_thread(std::string_view name) {
    given_name = name;
    if (!platform::on_first_thread()) {
        platform::set_system_thread_name(name);
    }
}

std::string this_thread_name() {
    if (!given_name.empty()) {
        return given_name;
    }
    if (platform::on_first_thread()) {
        return "main";
    }
    return platform::system_thread_name();
}

} // namespace runtime
