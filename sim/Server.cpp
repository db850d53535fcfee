#include "Server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/UsbSocketBackend.h"
#include "sim/UsbEndpoint.h"

namespace sim {

namespace usbsocket = platform::usbsocket;

// What the thread waits on: the events of one wake-up are served in the order of kind, then of watching
// (the wake pipe, the terminals, the listeners, the clients).
struct Server::Source {
    enum class Kind { Wake, Pty, Listener, Client };
    explicit Source(Kind k) : kind(k) {}
    virtual ~Source() = default;
    Kind kind;
    std::uint64_t place = 0;
};

struct Server::Pty : Source {
    Pty() : Source(Kind::Pty) {}
    Bus* bus = nullptr;
    std::string link, channel;
    int master = -1, slave = -1;  // the slave stays open here so the master never sees a hang-up
    FrameSplitter splitter;
    std::int64_t inFreeNs = 0;    // paced: when the program's bytes read so far have all been on the line
    std::int64_t outFreeNs = 0;   // when the replies queued so far have all been on the line
    std::int64_t busClockNs = 0;  // the bus clock's reading less the monotonic clock's: for the log stamps
    // Paced: the spans the line is taken, frames and replies alike (one pair of wires: what one side
    // sends waits until the other has finished), in order, none ended long ago.
    std::vector<std::pair<std::int64_t, std::int64_t>> taken;

    // Takes the line for `lengthNs` at the first moment from `fromNs` it is free that long; gives that
    // moment.
    std::int64_t take(std::int64_t fromNs, std::int64_t lengthNs, std::int64_t nowNs) {
        taken.erase(taken.begin(), std::find_if(taken.begin(), taken.end(),
                                                [nowNs](const auto& span) { return span.second > nowNs; }));
        std::int64_t at = fromNs;
        auto place = taken.begin();
        for (; place != taken.end(); ++place) {
            if (place->second <= at)
                continue;
            if (place->first >= at + lengthNs)
                break;
            at = place->second;
        }
        if (lengthNs > 0)
            taken.insert(place, {at, at + lengthNs});
        return at;
    }
};

struct Server::UsbDevice : Source {
    UsbDevice() : Source(Kind::Listener) {}
    std::shared_ptr<Device> device;
    std::string path, channel;
    int listener = -1;
};

struct Server::Client : Source {
    Client() : Source(Kind::Client) {}
    UsbDevice* device = nullptr;
    int fd = -1;
    bool opened = false;  // holds the device
};

struct Server::Pending {
    std::int64_t dueNs = 0;
    int fd = -1;
    std::string bytes;
    std::int64_t byteNs = 0;  // paced: byte i is complete at dueNs + (i + 1) * byteNs; 0: all at dueNs
    std::size_t sent = 0;

    std::int64_t nextNs() const { return dueNs + static_cast<std::int64_t>(sent + 1) * byteNs; }
    std::int64_t lastNs() const { return dueNs + static_cast<std::int64_t>(bytes.size()) * byteNs; }
    // Bytes complete by `now`.
    std::size_t completeBy(std::int64_t now) const {
        if (byteNs == 0)
            return now >= dueNs ? bytes.size() : 0;
        return now < dueNs
                   ? 0
                   : std::min<std::size_t>(bytes.size(), static_cast<std::size_t>((now - dueNs) / byteNs));
    }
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

// Time of one byte on the line: a start bit, eight data bits, a stop bit; rounded up, so a byte never
// comes sooner than the line allows.
std::int64_t byteTimeNs(int baud) {
    return baud > 0 ? (10'000'000'000LL + baud - 1) / baud : 0;
}

// Waits on the epoll descriptor to the nanosecond. A kernel (or a sandbox) without epoll_pwait2 gets a
// ppoll on the descriptor, then the events it has.
int waitEvents(int epoll, epoll_event* events, int max, const timespec* timeout, bool& plain) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
    if (!plain) {
        const int n = ::epoll_pwait2(epoll, events, max, timeout, nullptr);
        if (n >= 0 || (errno != ENOSYS && errno != EPERM))
            return n;
        plain = true;
    }
#else
    plain = true;
#endif
    pollfd p{epoll, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, timeout, nullptr);
    return ready <= 0 ? ready : ::epoll_wait(epoll, events, max, 0);
}

timespec at(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Sleeps until the moment on the monotonic clock.
void sleepUntil(std::int64_t ns) {
    const timespec t = at(ns);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// How early the thread wakes for an exact moment follows how late its wake-ups come: it settles where
// about one in twenty comes before the moment (and sleeps again to it).
constexpr std::int64_t kLeadStartNs = 20'000, kLeadMinNs = 0, kLeadMaxNs = 200'000;
constexpr std::int64_t kLeadUpNs = 500, kLeadDownNs = 19 * kLeadUpNs;

// Side work waits while a reply's last byte is due this soon, and is done right after it; but not for
// longer than kSideLateNs since it was last done, so that replies sent back to back do not hold it off.
constexpr std::int64_t kSideMarginNs = 2'000'000, kSideLateNs = 20'000'000;

// Bytes that have come over a paced line wait at most this long for the next burst: a reply that has
// come whole by then is written once, at its last byte; a longer one in bursts this far apart. Well
// inside any reader's wait for a next character, so no reader can tell it from a line that trickles.
constexpr std::int64_t kBurstNs = 10'000'000;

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

Server::Server(std::shared_ptr<FrameLog> usbLog)
    : usbLog_(std::move(usbLog)),
      wakeSource_(std::make_unique<Source>(Source::Kind::Wake)),
      leadNs_(kLeadStartNs) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
        throw std::runtime_error("epoll failed");
    }
    watch(wakeRead_, *wakeSource_);
}

Server::~Server() {
    stop();
    ::close(epoll_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void Server::watch(int fd, Source& source) {
    source.place = sources_++;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = &source;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0)
        throw std::runtime_error(std::string("cannot watch a descriptor: ") + std::strerror(errno));
}

void Server::unwatch(int fd) {
    if (fd >= 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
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
    // Read once, so every stamp on this line counts from the same moment.
    pty->busClockNs = bus.clock().nowUs() * 1000 - monotonicNs();
    try {
        watch(pty->master, *pty);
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
    try {
        watch(dev->listener, *dev);
    } catch (...) {
        ::close(dev->listener);
        throw;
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

void Server::nudge() {
    if (servingThread_.load() != std::this_thread::get_id())
        wake();
}

void Server::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(requestMutex_);
            stopping_ = true;
        }
        requested_ = true;
        wake();
        thread_.join();
    }
    for (auto& c : clients_) {
        unwatch(c->fd);
        ::close(c->fd);
    }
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
    requested_ = true;
    wake();
    if (!thread_.joinable())
        closeChannel(channel);
}

void Server::closeChannel(const std::string& channel) {
    for (auto& p : ptys_) {
        if (p->channel == channel)
            closePty(*p);
    }
    for (auto& d : usb_) {
        if (d->channel == channel)
            closeUsb(*d);
    }
}

void Server::closePty(Pty& pty) {
    if (!pty.link.empty())
        ::unlink(pty.link.c_str());
    pty.link.clear();
    dropPending(pty.master);
    unwatch(pty.master);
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
    unwatch(dev.listener);
    if (dev.listener >= 0)
        ::close(dev.listener);
    dev.listener = -1;
    for (auto& c : clients_) {
        if (c->device == &dev && c->fd >= 0) {
            dropPending(c->fd);
            unwatch(c->fd);
            ::close(c->fd);
            c->fd = -1;
        }
    }
}

// A paced line: the bytes read start on the line when it is free, a byte time each, each frame's in one
// piece. Each frame is answered at once, its reply timed from the moment its CR comes over the line.
void Server::servePty(Pty& pty) {
    char buffer[256];
    ssize_t n = ::read(pty.master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    termios t{};
    int baud = ::tcgetattr(pty.master, &t) == 0 ? baudOf(::cfgetospeed(&t)) : 0;
    const std::int64_t now = monotonicNs();
    const std::int64_t byteNs = paced_ ? byteTimeNs(baud) : 0;
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (byteNs == 0) {
        hear(pty, bytes, baud, now, now);
        return;
    }
    std::size_t from = 0;
    while (from < bytes.size() && pty.master >= 0) {
        std::size_t cr = bytes.find('\r', from);
        std::size_t end = cr == std::string::npos ? bytes.size() : cr + 1;
        const std::int64_t length = static_cast<std::int64_t>(end - from) * byteNs;
        pty.inFreeNs = pty.take(std::max(now, pty.inFreeNs), length, now) + length;
        hear(pty, bytes.substr(from, end - from), baud, pty.inFreeNs, now);
        from = end;
    }
}

// The devices hear bytes that came at `baud` and are complete at `atNs` (now is `nowNs`); replies are
// queued on the line.
void Server::hear(Pty& pty, std::string_view bytes, int baud, std::int64_t atNs, std::int64_t nowNs) {
    struct Line {
        Pty& pty;
        std::int64_t atNs, nowNs, byteNs;
        std::int64_t stampNs;  // what a moment on the monotonic clock is on the bus clock's
        std::int64_t start = 0;
        std::int64_t stampUs(std::int64_t ns) const { return (ns + stampNs + 500) / 1000; }
    };
    const std::int64_t byteNs = paced_ ? byteTimeNs(baud) : 0;
    // A paced line's stamps all count from one reading of the bus clock, so that they keep the line's
    // time to the microsecond; an unpaced one's from the bus clock now (a test's hand-driven clock).
    Line line{pty, atNs, nowNs, byteNs,
              byteNs > 0 ? pty.busClockNs : pty.bus->clock().nowUs() * 1000 - nowNs};
    // A reply goes out from the frame's end (and its delay), once the reply before it has gone out and the
    // line is free; it is logged when its last byte is due.
    const Bus::ReplyDone replyDone = [&line](std::size_t size, int delayMs) {
        const std::int64_t length = static_cast<std::int64_t>(size) * line.byteNs;
        line.start = line.pty.take(
            std::max(line.atNs + delayMs * std::int64_t{1'000'000}, line.pty.outFreeNs), length, line.nowNs);
        return line.stampUs(line.start + length);
    };
    for (const std::string& frame : pty.splitter.feed(bytes)) {
        Bus::Reply reply = pty.bus->exchange(frame, baud, pty.channel, line.stampUs(atNs), replyDone);
        if (reply.vanish) {
            closePty(pty);
            return;
        }
        if (reply.bytes.empty())
            continue;
        pty.outFreeNs = line.start + static_cast<std::int64_t>(reply.bytes.size()) * byteNs;
        queue({line.start, pty.master, std::move(reply.bytes), byteNs});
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
    try {
        watch(fd, *client);
    } catch (const std::runtime_error&) {
        ::close(fd);
        return;
    }
    clients_.push_back(std::move(client));
}

void Server::serveClient(Client& client) {
    char buffer[128];
    ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        dropPending(client.fd);
        unwatch(client.fd);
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
        if (client.opened)
            dev.device->opened();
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
        queue({monotonicNs() + answer.delayMs * std::int64_t{1'000'000}, client.fd, std::move(message)});
        return;
    }
    if (!reply.empty())
        ::send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

void Server::queue(Pending pending) {
    auto at = std::upper_bound(pending_.begin(), pending_.end(), pending.dueNs,
                               [](std::int64_t due, const Pending& p) { return due < p.dueNs; });
    pending_.insert(at, std::move(pending));
}

// A reply still due on a connection that ends is dropped: the number may soon name another connection.
void Server::dropPending(int fd) {
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [fd](const Pending& p) { return p.fd == fd; }),
        pending_.end());
}

// Writes what has come over the line by `now`: every byte due on a connection in one write.
void Server::sendDue(std::int64_t now) {
    bool done = false;
    for (Pending& p : pending_) {
        if (p.dueNs > now)
            break;
        bool socket =
            std::any_of(clients_.begin(), clients_.end(), [&](const auto& c) { return c->fd == p.fd; });
        bool alive = socket || std::any_of(ptys_.begin(), ptys_.end(),
                                           [&](const auto& t) { return t->master == p.fd; });
        const std::size_t upTo = alive ? p.completeBy(now) : p.bytes.size();
        if (upTo <= p.sent)
            continue;
        if (!alive) {
            p.sent = upTo;
            done = true;
            continue;
        }
        if (socket) {
            ::send(p.fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL);
        } else {
            // A program that reads nothing loses what its terminal cannot hold, as on a real line.
            [[maybe_unused]] ssize_t n = ::write(p.fd, p.bytes.data() + p.sent, upTo - p.sent);
        }
        p.sent = upTo;
        done = done || p.sent >= p.bytes.size();
    }
    if (done) {
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [](const Pending& p) { return p.sent >= p.bytes.size(); }),
                       pending_.end());
    }
}

// The next moment something is due: a reply's next burst (its last byte, or a burst time after its next
// byte came).
Server::Due Server::nextDue() const {
    Due next;
    auto consider = [&next](std::int64_t at, bool exact) {
        if (next.atNs < 0 || at < next.atNs)
            next = {at, exact};
    };
    for (const Pending& p : pending_) {
        if (p.byteNs == 0) {
            consider(p.dueNs, false);
            continue;
        }
        const std::int64_t last = p.lastNs(), burst = p.nextNs() + kBurstNs;
        consider(std::min(last, burst), last <= burst);
    }
    return next;
}

void Server::takeRequests() {
    std::vector<std::string> vanishing;
    {
        std::lock_guard lock(requestMutex_);
        vanishing.swap(vanishRequests_);
    }
    for (const std::string& channel : vanishing)
        closeChannel(channel);
}

// Waits for a terminal or socket to have something, or for `due`, an absolute moment: the wait's time-out
// runs to it from the moment the wait starts. An exact moment is met by waking a lead ahead of it, so the
// wake-up's own lateness does not count; a wake-up that still comes early sleeps again to the moment,
// never writes before it.
const std::vector<Server::Source*>& Server::waitFor(const Due& due) {
    const std::int64_t lead = leadNs_;
    const std::int64_t wakeAt = due.atNs < 0 ? -1 : due.exact ? due.atNs - lead : due.atNs;
    timespec timeout{};
    if (wakeAt >= 0)
        timeout = at(std::max<std::int64_t>(0, wakeAt - monotonicNs()));
    epoll_event events[16];
    const int ready = waitEvents(epoll_, events, 16, wakeAt >= 0 ? &timeout : nullptr, plainWait_);
    ready_.clear();
    for (int i = 0; i < ready; ++i)
        ready_.push_back(static_cast<Source*>(events[i].data.ptr));
    if (ready_.size() > 1) {
        std::sort(ready_.begin(), ready_.end(), [](const Source* a, const Source* b) {
            return a->kind != b->kind ? a->kind < b->kind : a->place < b->place;
        });
    }
    if (ready != 0 || !due.exact)
        return ready_;
    const std::int64_t now = monotonicNs();
    if (now < due.atNs) {
        leadNs_ = std::max(kLeadMinNs, lead - kLeadDownNs);
        sleepUntil(due.atNs);
    } else {
        leadNs_ = std::min(kLeadMaxNs, lead + kLeadUpNs);
    }
    return ready_;
}

// The side work, unless a reply's last byte is due within the margin: then it waits for the round that
// sends it.
void Server::doSideWork(std::int64_t now) {
    if (!sideWork_)
        return;
    const Due next = nextDue();
    if (next.exact && next.atNs - now < kSideMarginNs && now - sideDoneNs_ < kSideLateNs)
        return;
    sideDoneNs_ = now;
    sideDueNs_ = sideWork_(now);
}

void Server::run() {
    servingThread_ = std::this_thread::get_id();
    // A reply's last byte is due to the microsecond: wake on time, not up to the default 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (true) {
        if (requested_.exchange(false)) {
            {
                std::lock_guard lock(requestMutex_);
                if (stopping_)
                    return;
            }
            takeRequests();
        }
        clients_.erase(
            std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->fd < 0; }),
            clients_.end());

        Due due = nextDue();
        // The side work's moment, unless a reply's last byte is due close after it (the side work then
        // follows that).
        const std::int64_t sideAt = sideDueNs_ < 0 ? -1 : std::max(sideDueNs_, monotonicNs());
        if (sideAt >= 0 && (due.atNs < 0 || sideAt < due.atNs) &&
            !(due.exact && due.atNs - sideAt < kSideMarginNs)) {
            due = {sideAt, false};
        }
        for (Source* source : waitFor(due)) {
            switch (source->kind) {
                case Source::Kind::Wake: {
                    char drain[64];
                    while (::read(wakeRead_, drain, sizeof drain) > 0) {
                    }
                    break;
                }
                case Source::Kind::Pty: {
                    auto& pty = static_cast<Pty&>(*source);
                    if (pty.master >= 0)
                        servePty(pty);
                    break;
                }
                case Source::Kind::Listener: {
                    auto& dev = static_cast<UsbDevice&>(*source);
                    if (dev.listener >= 0)
                        acceptClient(dev);
                    break;
                }
                case Source::Kind::Client: {
                    auto& client = static_cast<Client&>(*source);
                    if (client.fd >= 0)
                        serveClient(client);
                    break;
                }
            }
        }
        const std::int64_t now = monotonicNs();
        sendDue(now);
        doSideWork(now);
    }
}

}  // namespace sim
