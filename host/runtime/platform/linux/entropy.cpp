/*
 * Fills the caller's buffer from the kernel's random generator or aborts the process, so a return
 * means every byte was written.
 */
#include "platform.hpp"
#include "runtime/report.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/random.h>

namespace runtime::platform {

void fill_from_entropy(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // May deliver fewer bytes than asked, so each pass requests only the rest.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            report(std::string("cannot read the system's entropy source: ") + std::strerror(errno));
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
}

} // namespace runtime::platform
