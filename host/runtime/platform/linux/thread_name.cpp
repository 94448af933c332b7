#include "platform.hpp"

#include <algorithm>
#include <array>
#include <pthread.h>
#include <unistd.h>

namespace runtime::platform {

namespace {

// Linux keeps 15 bytes of a thread's name, and refuses a longer one whole.
constexpr std::size_t kept_name_bytes = 15;

} // namespace

bool on_first_thread() {
    return gettid() == getpid();
}

std::string system_thread_name() {
    std::array<char, kept_name_bytes + 1> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0) {
        return {};
    }
    return name.data();
}

void set_system_thread_name(std::string_view name) {
    std::size_t length = std::min(name.size(), kept_name_bytes);
    // Not within a character: the name stays UTF-8.
    while (length < name.size() && length > 0 &&
           (static_cast<unsigned char>(name[length]) & 0xC0U) == 0x80U) {
        --length;
    }
    (void)pthread_setname_np(pthread_self(), std::string(name.substr(0, length)).c_str());
}

} // namespace runtime::platform
