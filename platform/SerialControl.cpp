#include "SerialControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PollGate.h"
#include "platform/Sleep.h"

namespace platform {

int SerialBackend::waitForInput(int pauseMs, int) {
    Sleep(pauseMs);
    return 1;
}

namespace {

SerialOpener& installedOpener() {
    static SerialOpener opener;
    return opener;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string portName(int port) {
    return "COM" + std::to_string(port);
}

// Line speeds by baud rate.
speed_t speedOf(int baud) {
    static const std::pair<int, speed_t> rates[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto& [b, speed] : rates) {
        if (b == baud)
            return speed;
    }
    return B0;
}

// A real port: one descriptor, opened, locked, set and read here and nowhere else. The line is raw and
// non-blocking with a minimum of one byte, so a read gives the bytes waiting, "try again" when none
// waits, and nothing only when the line has hung up. Reads are served from a local buffer filled by one
// read of the descriptor, so readByte never waits.
class TtyBackend : public SerialBackend {
  public:
    TtyBackend(int port, const SerialSettings& s, bool dtr)
        : path_(serialDevicePath(port)), name_(portName(port)) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            refuse(port, errno);
        // One user at a time: a lock every program of the suite takes, and the line's own exclusive mode
        // for everyone else.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            closeDescriptor();
            refuse(port, e == EWOULDBLOCK ? EBUSY : e);
        }
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) {
            const int e = errno;
            closeDescriptor();
            refuse(port, e);
        }
        found_ = t;
        restore_ = true;
        ::ioctl(fd_, TIOCEXCL);
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        try {
            setLine(t, s);
        } catch (...) {
            closeDescriptor();
            throw;
        }
        setDtr(dtr);
        // A port starts with an empty input, as a real line does: bytes that came while it was
        // closed (a late reply to the last user of the port) are not taken for the next reply.
        ::tcflush(fd_, TCIFLUSH);
    }

    ~TtyBackend() override { closeDescriptor(); }

    // Written at once when the line's output queue has room; waits for room only when it has none.
    void write(const std::string& bytes) override {
        const char* at = bytes.data();
        std::size_t left = bytes.size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
        while (left > 0) {
            const ssize_t n = ::write(fd_, at, left);
            if (n > 0) {
                at += n;
                left -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                failSystem("write failed");
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLOUT, 0};
            if (rest.count() <= 0 || ::poll(&p, 1, static_cast<int>(rest.count()) + 1) == 0)
                fail("write did not complete");
        }
    }

    int readByte() override {
        if (next_ < end_)
            return static_cast<unsigned char>(buffer_[next_++]);
        fill();
        return next_ < end_ ? static_cast<unsigned char>(buffer_[next_++]) : -1;
    }

    // One wait on the port for up to kPausesPerWait pauses: the thread sleeps until a byte comes (or the
    // line hangs up, for the next read to report) or the wait ends. A wait that returns late (the machine
    // was busy) counts no more pauses than it asked for, so a stalled machine is not taken for a silent
    // device.
    int waitForInput(int pauseMs, int pauses) override {
        if (next_ < end_)
            return 0;
        pauses = std::clamp(pauses, 1, kPausesPerWait);
        if (pauseMs <= 0)
            return pauses;
        const long long spanMs = static_cast<long long>(pauseMs) * pauses;
        const auto start = std::chrono::steady_clock::now();
        pollfd p{fd_, POLLIN, 0};
        const bool ready =
            PollDescriptor(p, static_cast<int>(std::min<long long>(spanMs, std::numeric_limits<int>::max()))) > 0;
        const long long goneMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
        const long long gone = (goneMs + pauseMs - 1) / pauseMs;
        if (ready)
            return static_cast<int>(std::min<long long>(gone, pauses));
        return static_cast<int>(std::clamp<long long>(gone, 1, pauses));
    }

    bool waitSeesWaitingInput() const override { return true; }

    void setDtr(bool on) override {
        // Pseudo-terminals have no modem lines; a refused DTR change is not an error.
        int bits = TIOCM_DTR;
        ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
    }

    void applySettings(const SerialSettings& s) override {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            failSystem("settings refused");
        setLine(t, s);
    }

  private:
    static constexpr int kWriteTimeoutMs = 2000;
    static constexpr int kPausesPerWait = 50;

    termios found_{};  // the line's settings at open
    bool restore_ = false;

    [[noreturn]] void refuse(int port, int error) {
        const bool busy = error == EBUSY || error == EACCES || error == EPERM;
        (void)port;
        throw ControlError(name_ + (busy ? " is in use or not accessible: " : " could not be opened: ") +
                           std::strerror(error));
    }

    // The line is handed back as it was found: its settings restored once what was written has gone out
    // (at most kWriteTimeoutMs), so the last bytes leave at the speed they were written with.
    void closeDescriptor() {
        if (fd_ < 0)
            return;
        if (restore_) {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
            int queued = 0;
            while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::tcsetattr(fd_, TCSANOW, &found_);
        }
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }

    void setLine(termios& t, const SerialSettings& s) {
        const speed_t speed = speedOf(s.baud);
        if (speed == B0)
            fail("settings refused: no line speed of " + std::to_string(s.baud) + " baud");
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
        switch (s.parity) {
            case 'E':
                t.c_cflag |= PARENB;
                break;
            case 'O':
                t.c_cflag |= PARENB | PARODD;
                break;
            case 'M':
                t.c_cflag |= PARENB | CMSPAR | PARODD;
                break;
            case 'S':
                t.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        if (s.stopBits == 2)
            t.c_cflag |= CSTOPB;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0)
            failSystem("settings refused");
    }

    [[noreturn]] void fail(const std::string& what) { throw ControlError(name_ + ": " + what); }

    [[noreturn]] void failSystem(const std::string& what) {
        throw ControlError(name_ + ": " + what + ": " + std::strerror(errno));
    }

    // Refills the buffer with what waits now: one read. No bytes at all (or a read error) is a line that
    // has hung up; bytes already taken in have been handed out before it is reported.
    void fill() {
        next_ = end_ = 0;
        ssize_t n;
        do
            n = ::read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        throw ControlError(name_ + ": the device can no longer be read");
    }

    std::string path_;
    std::string name_;  // the port as the user chose it ("COM1"): the failures name it
    int fd_ = -1;
    char buffer_[512];
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

std::unique_ptr<SerialBackend> openPort(int port, const SerialSettings& s, bool dtr) {
    if (installedOpener())
        return installedOpener()(port, s, dtr);
    return std::make_unique<TtyBackend>(port, s, dtr);
}

}  // namespace

SerialSettings parseSerialSettings(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(trimmed(text.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const auto invalid = [&] { return ControlError("Invalid settings \"" + text + "\""); };
    if (parts.size() != 4 || !allDigits(parts[0]) || parts[0].size() > 7 || parts[1].size() != 1 ||
        !allDigits(parts[2]) || parts[2].size() != 1 || (parts[3] != "1" && parts[3] != "2")) {
        throw invalid();
    }
    SerialSettings s;
    s.baud = std::atoi(parts[0].c_str());
    s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    s.dataBits = parts[2][0] - '0';
    s.stopBits = parts[3][0] - '0';
    if (s.baud <= 0 || std::string("NEOMS").find(s.parity) == std::string::npos || s.dataBits < 5 ||
        s.dataBits > 8) {
        throw invalid();
    }
    return s;
}

void setSerialOpener(SerialOpener opener) {
    installedOpener() = std::move(opener);
}

std::string serialDevicePath(int port) {
    const std::string name = "ZRN_COM" + std::to_string(port);
    const char* env = std::getenv(name.c_str());
    if (env && *env)
        return env;
    return "/dev/ttyUSB" + std::to_string(port - 1);
}

SerialControl::SerialControl() = default;
SerialControl::~SerialControl() = default;

void SerialControl::setSettings(const std::string& text) {
    const SerialSettings s = parseSerialSettings(text);
    if (backend_)
        backend_->applySettings(s);
    settings_ = text;
}

void SerialControl::setDTREnable(bool on) {
    if (backend_)
        backend_->setDtr(on);
    dtr_ = on;
}

void SerialControl::setCommPort(int port) {
    if (backend_)
        throw ControlError("Operation valid only when the port is closed");
    if (port < 1)
        throw ControlError("Invalid port number " + std::to_string(port));
    port_ = port;
}

void SerialControl::setPortOpen(bool open) {
    if (!open) {
        backend_.reset();
        return;
    }
    if (backend_)
        return;  // already open: stays open
    backend_ = openPort(port_, parseSerialSettings(settings_), dtr_);
    if (!backend_)
        throw ControlError("Port " + portName(port_) + " could not be opened");
}

void SerialControl::Output(const std::string& bytes) {
    if (!backend_)
        throw ControlError("Operation valid only when the port is open");
    backend_->write(bytes);
}

int SerialControl::waitForInput(int pauseMs, int pauses) {
    if (!backend_)
        throw ControlError("Operation valid only when the port is open");
    return backend_->waitForInput(pauseMs, pauses);
}

std::string SerialControl::DiscardInput() {
    if (!backend_)
        throw ControlError("Operation valid only when the port is open");
    std::string got;
    for (int b = backend_->readByte(); b >= 0; b = backend_->readByte())
        got += static_cast<char>(b);
    return got;
}

std::string SerialControl::Input() {
    if (!backend_)
        throw ControlError("Operation valid only when the port is open");
    std::string got;
    while (InputLen <= 0 || static_cast<int>(got.size()) < InputLen) {
        const int b = backend_->readByte();
        if (b < 0)
            break;
        got += static_cast<char>(b);
    }
    return got;
}

}  // namespace platform
