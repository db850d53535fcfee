/*
 * Carries out command and reply exchanges over TCP behind three free functions that forward to the
 * current backend. The TCP backend keeps a table from handle to socket: open adds an entry,
 * sendRecv looks one up and close removes it. Sockets are non-blocking, and waits go through
 * PollDescriptor with a deadline, so inside a poll they handle window events and may throw
 * WaitCut.
 */
#include "Netbridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/PollGate.h"

namespace platform {

namespace {

std::shared_ptr<NetBackend>& installed() {
    static std::shared_ptr<NetBackend> b;
    return b;
}

// A copy is held for the call, so a backend replaced meanwhile stays alive until it returns.
std::shared_ptr<NetBackend> current() {
    static std::shared_ptr<NetBackend> tcp = std::make_shared<TcpNetBackend>();
    return installed() ? installed() : tcp;
}

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket to become readable (or writable) until the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out anew on each pass, so a wait interrupted by a signal resumes
    // without outlasting its deadline.
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = PollDescriptor(p, msLeft(deadline));
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // reports it.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

void setNetBackend(std::shared_ptr<NetBackend> backend) {
    installed() = std::move(backend);
}

std::int32_t fnNetbridgeOpen(std::int16_t port, const char* address, int connectWaitMs) {
    // The cast brings back ports above 32767, which arrive negative: -25536 becomes 40000.
    return current()->open(static_cast<std::uint16_t>(port), address, connectWaitMs);
}

std::int32_t fnNetbridgeSendRecv(std::uint32_t handle, const unsigned char* command, unsigned char* reply) {
    return current()->sendRecv(handle, command, reply);
}

std::int32_t fnNetbridgeClose(std::uint32_t handle) {
    return current()->close(handle);
}

// The mutex guards the table and the counter, not the exchange itself, so a slow reply on one link
// does not hold up opening another.
struct TcpNetBackend::Links {
    std::mutex mutex;
    std::map<std::uint32_t, int> sockets;  // handle -> socket
    std::uint32_t next = 1;
};

TcpNetBackend::TcpNetBackend() : links_(std::make_unique<Links>()) {}

TcpNetBackend::~TcpNetBackend() {
    for (const auto& [handle, fd] : links_->sockets)
        ::close(fd);
}

std::int32_t TcpNetBackend::open(std::uint16_t port, const char* address, int connectWaitMs) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (address == nullptr || port == 0 || ::inet_pton(AF_INET, address, &to.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Non-blocking mode makes connect return at once with EINPROGRESS, which lets waitFor bound
    // the wait.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    bool writable = false;
    // The socket is not in the table yet, so if WaitCut passes through, nothing else would close
    // it.
    try {
        writable = !connected && errno == EINPROGRESS &&
                   waitFor(fd, POLLOUT, Clock::now() + std::chrono::milliseconds(connectWaitMs));
    } catch (...) {  // a window's close cut the wait short
        ::close(fd);
        throw;
    }
    // A failed connect makes the socket writable too; SO_ERROR tells the two apart.
    if (writable) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(links_->mutex);
    const std::uint32_t handle = links_->next++;
    // Handles stay within 1 to 0x7fffffff, so as signed values they never look like the failure
    // result -1.
    if (links_->next > 0x7fffffff)
        links_->next = 1;
    links_->sockets[handle] = fd;
    return static_cast<std::int32_t>(handle);
}

// Neither a timeout nor a lost link removes the table entry; the socket stays open until close is
// called with the handle.
std::int32_t TcpNetBackend::sendRecv(std::uint32_t handle, const unsigned char* command,
                                     unsigned char* reply) {
    int fd = -1;
    {
        std::lock_guard lock(links_->mutex);
        auto it = links_->sockets.find(handle);
        if (it == links_->sockets.end())
            return kNetLinkLost;
        fd = it->second;
    }
    // A reply that came after its exchange gave up is not the answer to this command.
    // A link the peer has closed takes no more commands.
    char stale[256];
    ssize_t drained = 0;
    while ((drained = ::recv(fd, stale, sizeof stale, MSG_DONTWAIT)) > 0) {
    }
    if (drained == 0)
        return kNetLinkLost;
    // The command's bytes and its zero byte.
    std::size_t length = 0;
    // "IP" gives length 2 and goes out as 3 bytes with its zero. A buffer without a zero byte
    // stops at 65 and is sent without one.
    while (length < static_cast<std::size_t>(kNetBufferSize) && command[length] != 0)
        ++length;
    if (length < static_cast<std::size_t>(kNetBufferSize))
        ++length;
    // One deadline covers sending and receiving together, so a slow send leaves less time for the
    // reply.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kNetReplyTimeoutMs);
    for (std::size_t sent = 0; sent < length;) {
        const ssize_t n = ::send(fd, command + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return -1;
            continue;
        }
        if (n <= 0)
            return kNetLinkLost;
        sent += static_cast<std::size_t>(n);
    }
    // The reply up to its zero byte; bytes beyond the buffer are read and dropped.
    std::int32_t got = 0;
    for (;;) {
        // Once some bytes have arrived, a timeout returns their count instead of -1, so a positive
        // result can be an unfinished reply.
        if (!waitFor(fd, POLLIN, deadline))
            return got > 0 ? got : -1;
        // Reading one byte at a time stops exactly at the zero and takes nothing that follows it.
        unsigned char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // The peer closed the link or the socket failed.
        if (n <= 0)
            return got > 0 ? got : kNetLinkLost;
        if (byte == 0)
            return got;
        if (got < kNetBufferSize)
            reply[got++] = byte;
    }
}

std::int32_t TcpNetBackend::close(std::uint32_t handle) {
    std::lock_guard lock(links_->mutex);
    auto it = links_->sockets.find(handle);
    // The entry is erased on the first close, so a second close of the same handle finds nothing
    // and returns 0 without touching a descriptor number the system may have reused.
    if (it == links_->sockets.end())
        return 0;
    ::close(it->second);
    links_->sockets.erase(it);
    return 1;
}

}  // namespace platform
