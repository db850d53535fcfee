/*
 * Carries USB library calls to device sockets in a folder. A device index is a position in
 * listed_, which getNumDevices refreshes, and socketOf turns it into a path for connectTo.
 * getProductString uses a connection of its own for one question, while open keeps its connection
 * in handles_ for flush, sendRecv and close. Requests go out through request() and answers come
 * back through receive(), one message per packet. Nothing here is locked, so calls on one object
 * must not overlap.
 */
#include "UsbSocketBackend.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/PollGate.h"

namespace platform {

UsbSocketBackend::UsbSocketBackend(std::string folder) : folder_(std::move(folder)) {}

// The object owns the descriptors in handles_, so connections the caller left open end here.
UsbSocketBackend::~UsbSocketBackend() {
    for (auto& [handle, fd] : handles_)
        ::close(fd);
}

std::vector<std::string> UsbSocketBackend::sockets() const {
    std::vector<std::string> paths;
    if (folder_.empty())
        return paths;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir)
        return paths;
    while (dirent* e = ::readdir(dir)) {
        std::string path = folder_ + "/" + e->d_name;
        // stat follows symbolic links, so a link to a socket is listed too.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            paths.push_back(path);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes an index mean the same device for as long as the
    // folder is unchanged. The order is by bytes, so "dev10" comes before "dev2".
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Lists the folder itself only when the list is empty, so an index works without a count first.
// Otherwise the last listing stands, and a socket that appears later doesn't shift the numbers. An
// index out of range gives an empty path, which connectTo refuses.
std::string UsbSocketBackend::socketOf(int index) {
    if (listed_.empty())
        listed_ = sockets();
    if (index < 0 || index >= static_cast<int>(listed_.size()))
        return {};
    return listed_[index];
}

int UsbSocketBackend::connectTo(const std::string& path) const {
    sockaddr_un addr{};
    // The path must leave room for its ending zero, which the copy below includes: a sun_path of
    // 108 bytes takes at most 107 characters.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return -1;
    // Sequenced packets keep message borders, so one send is one recv. Close-on-exec keeps a
    // started program from inheriting the connection and holding the device.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL makes a send to a closed peer fail here instead of ending the process with SIGPIPE.
bool UsbSocketBackend::request(int fd, const std::string& message) const {
    return ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
}

int UsbSocketBackend::receive(int fd, std::string& message, int timeoutMs) const {
    pollfd p{fd, POLLIN, 0};
    int ready = PollDescriptor(p, timeoutMs);
    if (ready == 0)
        return 0;
    if (ready < 0)
        return -1;
    // Larger than the replies used here: at most 257 bytes of a product reply are kept, and an
    // exchange has 69.
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero bytes means the peer has closed, which counts as a failure, not a time-out.
    if (n <= 0)
        return -1;
    message.assign(buffer, static_cast<std::size_t>(n));
    return 1;
}

int UsbSocketBackend::getNumDevices(int& count) {
    // No folder (or none served yet): a valid count of no devices.
    listed_ = sockets();
    count = static_cast<int>(listed_.size());
    return 1;
}

int UsbSocketBackend::getProductString(int index, unsigned char* buffer, int flags) {
    (void)flags;
    buffer[0] = 0;  // a failed call leaves no earlier device's text behind
    int fd = connectTo(socketOf(index));
    if (fd < 0)
        return 0;
    std::string reply;
    bool ok = request(fd, std::string(1, usbsocket::kProduct)) && receive(fd, reply, readTimeoutMs_) == 1 &&
              !reply.empty() && reply[0] == usbsocket::kProduct;
    ::close(fd);
    if (!ok)
        return 0;
    // At most 256 characters, so that with the ending zero the text fits the caller's 257-byte
    // buffer.
    std::string text = reply.substr(1, 256);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return 1;
}

// The read time-out is passed to each wait, but the write time-out is a socket option and has to
// be set on the connections already open; open() sets it on later ones.
int UsbSocketBackend::setTimeouts(int readMs, int writeMs) {
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
    for (auto& [handle, fd] : handles_)
        applyWriteTimeout(fd);
    return 1;
}

void UsbSocketBackend::applyWriteTimeout(int fd) const {
    timeval tv{};
    // A zero SO_SNDTIMEO would mean waiting without limit, so anything below 1 ms becomes 1 ms.
    // 1500 ms splits into 1 s and 500000 µs.
    int ms = std::max(writeTimeoutMs_, 1);
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int UsbSocketBackend::open(int index, UsbHandleT& handle) {
    handle = 0;
    int fd = connectTo(socketOf(index));
    if (fd < 0)
        return 0;
    std::string reply;
    // Only the exact two-byte reply 'O' '1' counts as opened; a refusal, a time-out or a closed
    // socket gives up the connection and leaves handle at 0.
    if (!request(fd, std::string(1, usbsocket::kOpen)) || receive(fd, reply, readTimeoutMs_) != 1 ||
        reply != std::string{usbsocket::kOpen, '1'}) {
        ::close(fd);
        return 0;
    }
    applyWriteTimeout(fd);
    // Numbers count up from 1 instead of reusing closed ones, so a stale handle doesn't reach a
    // newer device.
    handle = nextHandle_++;
    handles_[handle] = fd;
    return 1;
}

int UsbSocketBackend::flush(UsbHandleT handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return 0;
    std::string stale;
    // A zero time-out takes only what is already waiting. A closed peer ends the loop too and
    // still returns 1.
    while (receive(it->second, stale, 0) == 1) {
    }
    return 1;
}

int UsbSocketBackend::sendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                               unsigned char* in) {
    // A block is at most 64 bytes each way; a longer one is refused unsent.
    if (outLen < 0 || outLen > usbsocket::kBlock || inLen < 0 || inLen > usbsocket::kBlock)
        return 0;
    // Cleared before the handle is looked up, so later failures leave zeros and not an old reply.
    // It also precedes the copy of out, so the two buffers must not overlap.
    std::memset(in, 0, static_cast<std::size_t>(inLen));
    int inBytes = inLen;
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return 0;
    std::uint32_t seq = ++sequence_;
    // 69 bytes: kind at 0, sequence at 1 to 4 in the machine's byte order, block from 5. A command
    // shorter than 64 bytes stays padded with zeros.
    std::string message(usbsocket::kExchangeMessage, '\0');
    message[0] = usbsocket::kExchange;
    std::memcpy(&message[1], &seq, 4);
    std::memcpy(&message[5], out, static_cast<std::size_t>(outLen));
    if (!request(it->second, message))
        return 0;
    // One deadline for the whole exchange: with 1000 ms and a stale reply dropped after 300, the
    // next wait gets 700.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        std::string reply;
        if (receive(it->second, reply, static_cast<int>(left.count())) != 1)
            return 0;
        // A late reply to an earlier exchange that timed out is dropped.
        if (reply.size() != static_cast<std::size_t>(usbsocket::kExchangeMessage) ||
            reply[0] != usbsocket::kExchange || std::memcmp(&reply[1], &seq, 4) != 0) {
            continue;
        }
        std::memcpy(in, &reply[5], static_cast<std::size_t>(inBytes));
        return 1;
    }
}

int UsbSocketBackend::close(UsbHandleT handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return 0;
    ::close(it->second);
    handles_.erase(it);
    return 1;
}

}  // namespace platform
