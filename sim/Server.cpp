#include "Server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/UsbSocketBackend.h"
#include "sim/UsbEndpoint.h"

namespace sim {

namespace usbsocket = platform::usbsocket;

struct Server::Pty {
    Bus* bus = nullptr;
    std::string link, channel;
    int master = -1, slave = -1;  // the slave stays open here so the master never sees a hang-up
    FrameSplitter splitter;
};

struct Server::UsbDevice {
    std::shared_ptr<Device> device;
    std::string path, channel;
    int listener = -1;
};

struct Server::Client {
    UsbDevice* device = nullptr;
    int fd = -1;
    bool opened = false;  // holds the device
};

struct Server::Pending {
    std::int64_t dueMs = 0;
    int fd = -1;
    std::string bytes;
};

namespace {

int baudOf(speed_t speed) {
    static const std::pair<speed_t, int> rates[] = {
        {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
        {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    for (const auto& [s, b] : rates) {
        if (s == speed)
            return b;
    }
    return 0;
}

void replaceLink(const std::string& target, const std::string& link) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error(link + " exists and is not a link");
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        throw std::runtime_error("cannot create " + link + ": " + std::strerror(errno));
    }
}

}  // namespace

Server::Server(std::shared_ptr<FrameLog> usbLog) : usbLog_(std::move(usbLog)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
}

Server::~Server() {
    stop();
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::int64_t Server::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Server::addSerialPort(Bus& bus, const std::string& linkPath, const std::string& channel) {
    auto pty = std::make_unique<Pty>();
    pty->bus = &bus;
    pty->link = linkPath;
    pty->channel = channel;
    pty->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty->master < 0 || ::grantpt(pty->master) != 0 || ::unlockpt(pty->master) != 0) {
        if (pty->master >= 0)
            ::close(pty->master);
        throw std::runtime_error("cannot create a pseudo-terminal");
    }
    std::string slavePath = ::ptsname(pty->master);
    pty->slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (pty->slave < 0 || ::tcgetattr(pty->slave, &t) != 0) {
        closePty(*pty);
        throw std::runtime_error("cannot open " + slavePath);
    }
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(pty->slave, TCSANOW, &t);
    ::fcntl(pty->master, F_SETFL, ::fcntl(pty->master, F_GETFL) | O_NONBLOCK);
    try {
        replaceLink(slavePath, linkPath);
    } catch (...) {
        pty->link.clear();
        closePty(*pty);
        throw;
    }
    ptys_.push_back(std::move(pty));
}

void Server::addUsbDevice(std::shared_ptr<Device> device, const std::string& socketPath,
                          const std::string& channel) {
    auto dev = std::make_unique<UsbDevice>();
    dev->device = std::move(device);
    dev->path = socketPath;
    dev->channel = channel;
    sockaddr_un addr{};
    if (socketPath.size() >= sizeof addr.sun_path)
        throw std::runtime_error("socket path too long: " + socketPath);
    dev->listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ::unlink(socketPath.c_str());
    if (dev->listener < 0 || ::bind(dev->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(dev->listener, 8) != 0) {
        std::string why = std::strerror(errno);
        if (dev->listener >= 0)
            ::close(dev->listener);
        throw std::runtime_error("cannot serve " + socketPath + ": " + why);
    }
    usb_.push_back(std::move(dev));
}

void Server::start() {
    if (thread_.joinable())
        return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void Server::wake() {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
}

void Server::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(requestMutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    for (auto& c : clients_)
        ::close(c->fd);
    clients_.clear();
    for (auto& p : ptys_)
        closePty(*p);
    for (auto& d : usb_)
        closeUsb(*d);
    pending_.clear();
}

void Server::vanish(const std::string& channel) {
    {
        std::lock_guard lock(requestMutex_);
        vanishRequests_.push_back(channel);
    }
    wake();
    if (!thread_.joinable()) {
        for (auto& p : ptys_) {
            if (p->channel == channel)
                closePty(*p);
        }
        for (auto& d : usb_) {
            if (d->channel == channel)
                closeUsb(*d);
        }
    }
}

void Server::closePty(Pty& pty) {
    if (!pty.link.empty())
        ::unlink(pty.link.c_str());
    pty.link.clear();
    dropPending(pty.master);
    if (pty.master >= 0)
        ::close(pty.master);
    if (pty.slave >= 0)
        ::close(pty.slave);
    pty.master = pty.slave = -1;
}

void Server::closeUsb(UsbDevice& dev) {
    // Out of the folder first, so a client that sees its connection end no longer finds the device.
    if (!dev.path.empty())
        ::unlink(dev.path.c_str());
    dev.path.clear();
    if (dev.listener >= 0)
        ::close(dev.listener);
    dev.listener = -1;
    for (auto& c : clients_) {
        if (c->device == &dev && c->fd >= 0) {
            dropPending(c->fd);
            ::close(c->fd);
            c->fd = -1;
        }
    }
}

void Server::servePty(Pty& pty) {
    char buffer[256];
    ssize_t n = ::read(pty.master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    termios t{};
    int baud = ::tcgetattr(pty.master, &t) == 0 ? baudOf(::cfgetospeed(&t)) : 0;
    for (const std::string& frame : pty.splitter.feed(std::string(buffer, static_cast<std::size_t>(n)))) {
        Bus::Reply reply = pty.bus->exchange(frame, baud, pty.channel);
        if (reply.vanish) {
            closePty(pty);
            return;
        }
        if (!reply.bytes.empty())
            pending_.push_back({nowMs() + reply.delayMs, pty.master, reply.bytes});
    }
}

void Server::acceptClient(UsbDevice& dev) {
    // Non-blocking, so a client that never reads its replies cannot stall the serving thread.
    int fd = ::accept4(dev.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    auto client = std::make_unique<Client>();
    client->device = &dev;
    client->fd = fd;
    clients_.push_back(std::move(client));
}

void Server::serveClient(Client& client) {
    char buffer[128];
    ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        dropPending(client.fd);
        ::close(client.fd);
        client.fd = -1;
        return;
    }
    UsbDevice& dev = *client.device;
    std::string reply;
    if (buffer[0] == usbsocket::kProduct) {
        reply = usbsocket::kProduct + dev.device->usbProductString();
    } else if (buffer[0] == usbsocket::kOpen) {
        // One handle at a time holds a device; another open fails until it is closed.
        bool held = std::any_of(clients_.begin(), clients_.end(),
                                [&](const auto& c) { return c->device == &dev && c->opened && c->fd >= 0; });
        client.opened = !held && !dev.device->faults().takeOpenFailure();
        reply = {usbsocket::kOpen, client.opened ? '1' : '0'};
    } else if (buffer[0] == usbsocket::kExchange && n == usbsocket::kExchangeMessage) {
        UsbBlock block{};
        std::memcpy(block.data(), buffer + 5, block.size());
        UsbAnswer answer = answerUsbBlock(*dev.device, block, dev.channel, *usbLog_);
        if (answer.vanish) {
            closeUsb(dev);
            return;
        }
        if (!answer.replied)
            return;
        std::string message(buffer, 5);
        message.append(reinterpret_cast<const char*>(answer.block.data()), answer.block.size());
        pending_.push_back({nowMs() + answer.delayMs, client.fd, message});
        return;
    }
    if (!reply.empty())
        ::send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

// A reply still due on a connection that ends is dropped: the number may soon name another connection.
void Server::dropPending(int fd) {
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [fd](const Pending& p) { return p.fd == fd; }),
        pending_.end());
}

void Server::sendDue(std::int64_t now) {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
    std::size_t sent = 0;
    for (; sent < pending_.size() && pending_[sent].dueMs <= now; ++sent) {
        const Pending& p = pending_[sent];
        bool alive =
            std::any_of(ptys_.begin(), ptys_.end(), [&](const auto& t) { return t->master == p.fd; }) ||
            std::any_of(clients_.begin(), clients_.end(), [&](const auto& c) { return c->fd == p.fd; });
        if (!alive)
            continue;
        bool socket =
            std::any_of(clients_.begin(), clients_.end(), [&](const auto& c) { return c->fd == p.fd; });
        if (socket) {
            ::send(p.fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);
        } else {
            [[maybe_unused]] ssize_t n = ::write(p.fd, p.bytes.data(), p.bytes.size());
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void Server::run() {
    while (true) {
        std::vector<std::string> vanishing;
        {
            std::lock_guard lock(requestMutex_);
            if (stopping_)
                return;
            vanishing.swap(vanishRequests_);
        }
        for (const std::string& channel : vanishing) {
            for (auto& p : ptys_) {
                if (p->channel == channel)
                    closePty(*p);
            }
            for (auto& d : usb_) {
                if (d->channel == channel)
                    closeUsb(*d);
            }
        }
        clients_.erase(
            std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->fd < 0; }),
            clients_.end());

        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}};
        for (auto& p : ptys_) {
            if (p->master >= 0)
                fds.push_back({p->master, POLLIN, 0});
        }
        for (auto& d : usb_) {
            if (d->listener >= 0)
                fds.push_back({d->listener, POLLIN, 0});
        }
        for (auto& c : clients_)
            fds.push_back({c->fd, POLLIN, 0});
        int timeout = -1;
        if (!pending_.empty()) {
            std::int64_t due =
                std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                    return a.dueMs < b.dueMs;
                })->dueMs;
            timeout = static_cast<int>(std::max<std::int64_t>(0, due - nowMs()));
        }
        ::poll(fds.data(), fds.size(), timeout);
        for (const pollfd& p : fds) {
            if (p.revents == 0)
                continue;
            if (p.fd == wakeRead_) {
                char drain[64];
                while (::read(wakeRead_, drain, sizeof drain) > 0) {
                }
                continue;
            }
            for (auto& t : ptys_) {
                if (t->master == p.fd)
                    servePty(*t);
            }
            for (auto& d : usb_) {
                if (d->listener == p.fd)
                    acceptClient(*d);
            }
            for (std::size_t i = 0; i < clients_.size(); ++i) {
                if (clients_[i]->fd == p.fd)
                    serveClient(*clients_[i]);
            }
        }
        sendDue(nowMs());
    }
}

}  // namespace sim
