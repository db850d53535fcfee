#include "SerialControl.h"

#include <QSerialPort>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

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

// A real port. QSerialPort opens and locks the device and sets the line; bytes go to and come from its
// descriptor directly, without the port object's buffers and signals. Reads are served from a local
// buffer filled by one read of the descriptor, so readByte never waits.
class QtSerialBackend : public SerialBackend {
  public:
    QtSerialBackend(int port, const SerialSettings& s, bool dtr)
        : path_(serialDevicePath(port)), name_(portName(port)) {
        port_.setPortName(QString::fromLocal8Bit(path_.c_str()));
        if (!port_.open(QIODevice::ReadWrite)) {
            const bool busy = port_.error() == QSerialPort::PermissionError;
            throw ControlError(name_ + (busy ? " is in use or not accessible: " : " could not be opened: ") +
                               port_.errorString().toStdString());
        }
        applySettings(s);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        setDtr(dtr);
        // A port starts with an empty input, as a real line does: bytes that came while it was
        // closed (a late reply to the last user of the port) are not taken for the next reply.
        port_.clear(QSerialPort::Input);
        fd_ = static_cast<int>(port_.handle());
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0 && !(flags & O_NONBLOCK))
            ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }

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

    // One wait on the port for up to kPausesPerWait pauses: the thread sleeps until a byte comes or the
    // wait ends. A wait that returns late (the machine was busy) counts no more pauses than it asked
    // for, so a stalled machine is not taken for a silent device.
    int waitForInput(int pauseMs, int pauses) override {
        if (next_ < end_ || ready_ || port_.bytesAvailable() > 0)
            return 0;
        pauses = std::clamp(pauses, 1, kPausesPerWait);
        if (pauseMs <= 0)
            return pauses;
        const long long spanMs = static_cast<long long>(pauseMs) * pauses;
        const auto start = std::chrono::steady_clock::now();
        pollfd p{fd_, POLLIN, 0};
        // A byte, or a hang-up or error for the next read to report, ends the wait.
        ready_ = ::poll(&p, 1, static_cast<int>(std::min<long long>(spanMs, std::numeric_limits<int>::max()))) > 0;
        const long long goneMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
        const long long gone = (goneMs + pauseMs - 1) / pauseMs;
        if (ready_)
            return static_cast<int>(std::min<long long>(gone, pauses));
        return static_cast<int>(std::clamp<long long>(gone, 1, pauses));
    }

    void setDtr(bool on) override {
        // Pseudo-terminals have no modem lines; a refused DTR change is not an error.
        port_.setDataTerminalReady(on);
        port_.clearError();
    }

    void applySettings(const SerialSettings& s) override {
        bool ok = port_.setBaudRate(s.baud) && port_.setDataBits(toDataBits(s.dataBits)) &&
                  port_.setParity(toParity(s.parity)) &&
                  port_.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        if (!ok)
            fail("settings refused");
    }

  private:
    static constexpr int kWriteTimeoutMs = 2000;
    static constexpr int kPausesPerWait = 50;

    [[noreturn]] void fail(const std::string& what) {
        const std::string reason = port_.errorString().toStdString();
        port_.clearError();
        throw ControlError(name_ + ": " + what + (reason.empty() ? "" : ": " + reason));
    }

    [[noreturn]] void failSystem(const std::string& what) {
        throw ControlError(name_ + ": " + what + ": " + std::strerror(errno));
    }

    [[noreturn]] void lost() {
        port_.clearError();
        throw ControlError(name_ + ": the device can no longer be read");
    }

    // Refills the buffer with what waits now. The line returns no bytes both when none waits and when
    // it has hung up, so the descriptor is read only once a look at it (or a wait) found it ready:
    // then no bytes is a hang-up.
    void fill() {
        next_ = end_ = 0;
        // Bytes the port object read while the window's events ran come first.
        const QSerialPort::SerialPortError e = port_.error();
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            lost();
        if (port_.bytesAvailable() > 0) {
            end_ = static_cast<std::size_t>(std::max<qint64>(0, port_.read(buffer_, sizeof buffer_)));
            return;
        }
        if (!ready_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return;
        }
        ready_ = false;
        ssize_t n;
        do
            n = ::read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && errno == EAGAIN)
            return;
        if (n == 0) {
            // Nothing, where a look before found the descriptor ready: gone, unless it was an older look
            // whose bytes the port object has read meanwhile.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0)
                return;
        }
        lost();
    }

    static QSerialPort::DataBits toDataBits(int bits) {
        switch (bits) {
            case 5:
                return QSerialPort::Data5;
            case 6:
                return QSerialPort::Data6;
            case 7:
                return QSerialPort::Data7;
            default:
                return QSerialPort::Data8;
        }
    }

    static QSerialPort::Parity toParity(char p) {
        switch (p) {
            case 'E':
                return QSerialPort::EvenParity;
            case 'O':
                return QSerialPort::OddParity;
            case 'M':
                return QSerialPort::MarkParity;
            case 'S':
                return QSerialPort::SpaceParity;
            default:
                return QSerialPort::NoParity;
        }
    }

    std::string path_;
    std::string name_;  // the port as the user chose it ("COM1"): the failures name it
    QSerialPort port_;
    int fd_ = -1;
    bool ready_ = false;  // the last look at the descriptor found it ready and it has not been read since
    char buffer_[512];
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

std::unique_ptr<SerialBackend> openPort(int port, const SerialSettings& s, bool dtr) {
    if (installedOpener())
        return installedOpener()(port, s, dtr);
    return std::make_unique<QtSerialBackend>(port, s, dtr);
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
