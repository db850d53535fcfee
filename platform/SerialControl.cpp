#include "SerialControl.h"

#include <poll.h>
#include <unistd.h>
#include <QSerialPort>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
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

// A real port through QSerialPort. Reads are served from a local buffer that is topped up by a
// zero-time poll of the device, so readByte never waits. Frames and replies go straight through the
// port's descriptor when the control holds nothing of its own, one system call each; the control's
// own path is kept for the rest and for reporting a port that failed.
class QtSerialBackend : public SerialBackend {
  public:
    QtSerialBackend(int port, const SerialSettings& s, bool dtr) : path_(serialDevicePath(port)) {
        port_.setPortName(QString::fromLocal8Bit(path_.c_str()));
        if (!port_.open(QIODevice::ReadWrite)) {
            const bool busy = port_.error() == QSerialPort::PermissionError;
            throw ControlError(portName(port) + " (" + path_ + ")" +
                               (busy ? " is in use or not accessible: " : " could not be opened: ") +
                               port_.errorString().toStdString());
        }
        applySettings(s);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        setDtr(dtr);
        // A port starts with an empty input, as a real line does: bytes that came while it was
        // closed (a late reply to the last user of the port) are not taken for the next reply.
        port_.clear(QSerialPort::Input);
    }

    void write(const std::string& bytes) override {
        std::size_t written = 0;
        if (port_.bytesToWrite() == 0) {
            const ssize_t n = ::write(descriptor(), bytes.data(), bytes.size());
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                fail(std::string("write failed: ") + std::strerror(errno));
            written = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if (written == bytes.size())
            return;
        const qint64 rest = static_cast<qint64>(bytes.size() - written);
        const qint64 n = port_.write(bytes.data() + written, rest);
        if (n != rest)
            fail("write failed");
        while (port_.bytesToWrite() > 0) {
            if (!port_.waitForBytesWritten(kWriteTimeoutMs))
                fail("write did not complete");
        }
    }

    int readByte() override {
        if (buffer_.empty())
            topUp();
        if (buffer_.empty())
            return -1;
        const int b = static_cast<unsigned char>(buffer_.front());
        buffer_.pop_front();
        return b;
    }

    // One wait on the port for up to kPausesPerWait pauses: the thread sleeps until a byte comes or the
    // wait ends. A wait that returns late (the machine was busy) counts no more pauses than it asked
    // for, so a stalled machine is not taken for a silent device.
    int waitForInput(int pauseMs, int pauses) override {
        if (!buffer_.empty() || port_.bytesAvailable() > 0)
            return 0;
        pauses = std::clamp(pauses, 1, kPausesPerWait);
        if (pauseMs <= 0)
            return pauses;
        const long long spanMs = static_cast<long long>(pauseMs) * pauses;
        const auto start = std::chrono::steady_clock::now();
        // The wait is on the descriptor: a byte, a hang-up or an error ends it; the read reports the last
        // two.
        pollfd p{descriptor(), POLLIN, 0};
        const int ready =
            ::poll(&p, 1, static_cast<int>(std::min<long long>(spanMs, std::numeric_limits<int>::max())));
        const long long goneMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        const long long gone = (goneMs + pauseMs - 1) / pauseMs;
        readable_ = ready > 0 && p.revents == POLLIN;
        if (readable_)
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
        throw ControlError(path_ + ": " + what + (reason.empty() ? "" : ": " + reason));
    }

    int descriptor() const { return static_cast<int>(port_.handle()); }

    // A look at the descriptor: 0 nothing, POLLIN bytes to read, otherwise a hang-up or error for the
    // control to report.
    short descriptorState() {
        pollfd p{descriptor(), POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
    }

    void topUp() {
        if (port_.bytesAvailable() > 0) {
            readHeld();
            return;
        }
        // Bytes the wait has seen are read at once; otherwise a look first.
        const short state = readable_ ? POLLIN : descriptorState();
        readable_ = false;
        if (state == POLLIN && readDescriptor())
            return;
        if (state != 0)
            port_.waitForReadyRead(0);
        readHeld();
    }

    // The bytes waiting on the descriptor into the buffer, one read: false when the read failed (the
    // control then looks again and reports why).
    bool readDescriptor() {
        char bytes[512];
        const ssize_t n = ::read(descriptor(), bytes, sizeof bytes);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        return true;
    }

    // What the control read itself (while events were handled, or on its own look), with its errors.
    void readHeld() {
        const QSerialPort::SerialPortError e = port_.error();
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
            port_.clearError();
            throw ControlError(path_ + ": the device can no longer be read");
        }
        // A zero-time poll reports a time-out when nothing came. Cleared only when set: clearing
        // builds an error text and signals, on every read.
        if (e != QSerialPort::NoError)
            port_.clearError();
        const QByteArray got = port_.readAll();
        buffer_.insert(buffer_.end(), got.begin(), got.end());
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
    QSerialPort port_;
    std::deque<char> buffer_;
    bool readable_ = false;  // the last wait ended with bytes on the descriptor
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
