/*
 * Gathers what arrives at the master in waits of at most 50 ms, until the caller's condition holds
 * or the time is up.
 */
#include "PtyDevice.h"

#include <poll.h>
#include <unistd.h>

namespace testsupport {

std::string ReadDeviceSide(int master, const std::function<bool(const std::string& got)>& enough,
                           std::chrono::milliseconds limit) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!enough(got) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // A time-out or failed poll goes round again, so the deadline still ends the loop.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

}  // namespace testsupport
