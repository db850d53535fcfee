#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/SerialControl.h"
#include "tests/support/PtyDevice.h"

using platform::ControlError;
using platform::SerialControl;

namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal whose slave side is serial port 7; the test plays the device on the master.
class PtyPort : public ::testing::Test {
  protected:
    static constexpr int kPort = 7;

    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        slavePath_ = name;
        ::setenv("ZRN_COM7", name, 1);
    }
    void TearDown() override {
        ::unsetenv("ZRN_COM7");
        ::close(slave_);
        ::close(master_);
    }

    void openControl(SerialControl& c) {
        c.RThreshold = 1;
        c.InputLen = 1;
        c.setSettings("9600,N,8,1");
        c.setDTREnable(false);
        c.setCommPort(kPort);
        c.setPortOpen(true);
    }

    // Everything the control wrote that reaches the device within the time limit.
    std::string deviceReads(size_t expected) {
        return testsupport::ReadDeviceSide(
            master_, [expected](const std::string& got) { return got.size() >= expected; },
            std::chrono::seconds(2));
    }

    void deviceSends(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Polls Input until a character comes (the pty hands bytes over asynchronously).
    static std::string nextInput(SerialControl& c) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        std::string got;
        while ((got = c.Input()).empty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

TEST_F(PtyPort, FrameArrivesByteForByte) {
    SerialControl c;
    openControl(c);
    ASSERT_TRUE(c.PortOpen());
    // CR, LF and bytes above 127 pass untranslated.
    const std::string frame = "@01VER\r";
    const std::string raw = std::string("@05X\n\xE9\x80\r", 8);
    c.Output(frame);
    EXPECT_EQ(deviceReads(frame.size()), frame);
    c.Output(raw);
    EXPECT_EQ(deviceReads(raw.size()), raw);
}

TEST_F(PtyPort, InputGivesOneCharacterPerCallThenNothingAtOnce) {
    SerialControl c;
    openControl(c);
    deviceSends("OK\r\n");
    std::string got;
    for (int i = 0; i < 4; ++i) {
        const std::string one = nextInput(c);
        ASSERT_EQ(one.size(), 1u) << "after " << got;
        got += one;
    }
    EXPECT_EQ(got, "OK\r\n");

    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(c.Input(), "");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "an empty read must not wait";
}

TEST_F(PtyPort, BytesThatCameWhileClosedAreNotReadAfterOpening) {
    deviceSends("V226\r");  // a late reply to whoever had the port before
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SerialControl c;
    openControl(c);
    EXPECT_EQ(c.Input(), "");
    deviceSends("OK\r");
    EXPECT_EQ(nextInput(c), "O");
}

TEST_F(PtyPort, InputLenZeroTakesEverythingWaiting) {
    SerialControl c;
    openControl(c);
    c.InputLen = 0;
    deviceSends("#01OK\r");
    std::string got;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (got.size() < 6 && Clock::now() < deadline)
        got += c.Input();
    EXPECT_EQ(got, "#01OK\r");
}

TEST_F(PtyPort, ClosedPortRefusesOutputAndInput) {
    SerialControl c;
    openControl(c);
    c.setPortOpen(false);
    EXPECT_FALSE(c.PortOpen());
    EXPECT_THROW(c.Output("@01VER\r"), ControlError);
    EXPECT_THROW(c.Input(), ControlError);
    c.setPortOpen(false);  // closing a closed port does nothing
    c.setPortOpen(true);   // and it can be opened again
    EXPECT_TRUE(c.PortOpen());
}

TEST_F(PtyPort, OpeningAnOpenPortKeepsItOpen) {
    SerialControl c;
    openControl(c);
    c.setPortOpen(true);
    EXPECT_TRUE(c.PortOpen());
    c.Output("@01VER\r");
    EXPECT_EQ(deviceReads(7), "@01VER\r");
}

TEST_F(PtyPort, PortNumberCannotChangeWhileOpen) {
    SerialControl c;
    openControl(c);
    EXPECT_THROW(c.setCommPort(3), ControlError);
    EXPECT_EQ(c.CommPort(), kPort);
}

TEST_F(PtyPort, BusyPortThrowsWithADescription) {
    SerialControl first, second;
    openControl(first);
    try {
        openControl(second);
        FAIL() << "a port in use was opened twice";
    } catch (const ControlError& e) {
        // The port as the user chose it, then the system's reason; no device path.
        EXPECT_EQ(
            std::string(e.what()).rfind("COM" + std::to_string(kPort) + " is in use or not accessible: ", 0),
            0u)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find(slavePath_), std::string::npos) << e.what();
    }
    EXPECT_FALSE(second.PortOpen());
}

// Environment variables and the port opener are process-wide: a failing test must not leave them set.
class SerialGlobals : public ::testing::Test {
  protected:
    void TearDown() override {
        ::unsetenv("ZRN_COM9");
        platform::setSerialOpener({});
    }
};

TEST_F(SerialGlobals, MissingPortThrowsWithADescription) {
    ::setenv("ZRN_COM9", "/nonexistent/ttyZRN", 1);
    SerialControl c;
    c.setCommPort(9);
    try {
        c.setPortOpen(true);
        FAIL() << "a missing port was opened";
    } catch (const ControlError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what, "COM9 could not be opened: No such file or directory");
    }
    EXPECT_FALSE(c.PortOpen());
}

TEST(SerialControl, PortNumberNamesTheDevicePath) {
    ::unsetenv("ZRN_COM3");
    EXPECT_EQ(platform::serialDevicePath(3), "/dev/ttyUSB2");
    EXPECT_EQ(platform::serialDevicePath(1), "/dev/ttyUSB0");
    ::setenv("ZRN_COM3", "/tmp/sim/com3", 1);
    EXPECT_EQ(platform::serialDevicePath(3), "/tmp/sim/com3");
    ::unsetenv("ZRN_COM3");
}

TEST(SerialControl, PortNumberBelowOneIsRefused) {
    SerialControl c;
    EXPECT_THROW(c.setCommPort(0), ControlError);
    EXPECT_EQ(c.CommPort(), 1);
}

TEST(SerialControl, SettingsText) {
    struct Case {
        const char* text;
        int baud;
        char parity;
        int dataBits;
        int stopBits;
    } good[] = {
        {"9600,N,8,1", 9600, 'N', 8, 1},
        {"115200,n,8,1", 115200, 'N', 8, 1},
        {"19200,E,7,2", 19200, 'E', 7, 2},
        {" 38400 , O , 8 , 1 ", 38400, 'O', 8, 1},
    };
    for (const auto& c : good) {
        const auto s = platform::parseSerialSettings(c.text);
        EXPECT_EQ(s.baud, c.baud) << c.text;
        EXPECT_EQ(s.parity, c.parity) << c.text;
        EXPECT_EQ(s.dataBits, c.dataBits) << c.text;
        EXPECT_EQ(s.stopBits, c.stopBits) << c.text;
    }
    for (const char* bad : {"", "9600", "9600,N,8", ",N,8,1", "abc,N,8,1", "0,N,8,1", "9600,X,8,1",
                            "9600,N,9,1", "9600,N,8,3", "9600,N,8,1,1", "-9600,N,8,1"}) {
        EXPECT_THROW(platform::parseSerialSettings(bad), ControlError) << bad;
    }
    SerialControl c;
    EXPECT_THROW(c.setSettings("9600;N;8;1"), ControlError);
    EXPECT_EQ(c.Settings(), "9600,N,8,1");
}

// A backend installed by a test sees the port's settings and every write.
class RecordingPort : public platform::SerialBackend {
  public:
    explicit RecordingPort(std::string* written) : written_(written) {}
    void write(const std::string& bytes) override { *written_ += bytes; }
    int readByte() override { return -1; }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings&) override {}

  private:
    std::string* written_;
};

TEST_F(SerialGlobals, InstalledOpenerReplacesRealPorts) {
    std::string written;
    int openedPort = 0;
    platform::SerialSettings opened;
    bool openedDtr = true;
    platform::setSerialOpener([&](int port, const platform::SerialSettings& s, bool dtr) {
        openedPort = port;
        opened = s;
        openedDtr = dtr;
        return std::make_unique<RecordingPort>(&written);
    });
    SerialControl c;
    c.setSettings("57600,N,8,1");
    c.setCommPort(12);
    c.setPortOpen(true);
    c.Output("@01DN\r");
    EXPECT_EQ(openedPort, 12);
    EXPECT_EQ(opened.baud, 57600);
    EXPECT_FALSE(openedDtr);
    EXPECT_EQ(written, "@01DN\r");
    EXPECT_EQ(c.Input(), "");
}

}  // namespace

namespace {

TEST_F(PtyPort, DiscardInputTakesEverythingWaiting) {
    SerialControl c;
    openControl(c);
    EXPECT_EQ(c.DiscardInput(), "");
    deviceSends("#01late\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(c.DiscardInput(), "#01late\r");  // whatever InputLen says
    EXPECT_EQ(c.Input(), "");
}

// The pause after an empty read sleeps on the port: it ends when a byte comes, and counts every pause
// when none came, so a time-out of n pauses stays n pauses.
TEST_F(PtyPort, AWaitForInputEndsWithAByteOrCountsEveryPause) {
    SerialControl c;
    openControl(c);
    EXPECT_EQ(c.waitForInput(2, 10), 10);
    deviceSends("A");
    EXPECT_LT(c.waitForInput(100, 50), 50);
    EXPECT_EQ(c.waitForInput(100, 50), 0) << "a byte is waiting";
    EXPECT_EQ(c.Input(), "A");
    ::close(master_);
    master_ = -1;
    EXPECT_LT(c.waitForInput(100, 50), 50) << "a device that is gone ends the wait";
    EXPECT_THROW(c.Input(), ControlError);
}

// Nothing but the control reads the port: bytes a wait saw come are still there, in their order, after
// the window's events have run, and a line read empty after such a wait is no hang-up.
TEST_F(PtyPort, BytesAWaitSawComeAreReadInOrderAfterEventsAndAreNoHangUp) {
    SerialControl c;
    openControl(c);
    deviceSends("AB");
    EXPECT_LT(c.waitForInput(100, 50), 50);
    const auto until = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(c.Input(), "A");
    EXPECT_EQ(c.Input(), "B");
    EXPECT_EQ(c.Input(), "");
    EXPECT_EQ(c.waitForInput(2, 5), 5);
    deviceSends("C");
    EXPECT_EQ(nextInput(c), "C");
}

// Bytes already taken in come first; the hang-up is reported at the read after them.
TEST_F(PtyPort, BytesTakenInComeBeforeTheHangUp) {
    SerialControl c;
    openControl(c);
    deviceSends("AB");
    ASSERT_EQ(nextInput(c), "A");
    ::close(master_);
    master_ = -1;
    EXPECT_EQ(c.Input(), "B");
    EXPECT_THROW(c.Input(), ControlError);
}

// The lock goes with the port: once closed, the next user opens it.
TEST_F(PtyPort, APortClosedIsFreeForTheNextUser) {
    SerialControl first, second;
    openControl(first);
    first.setPortOpen(false);
    openControl(second);
    EXPECT_TRUE(second.PortOpen());
    second.Output("@01VER\r");
    EXPECT_EQ(deviceReads(7), "@01VER\r");
}

// The line is left as it was found, however the port is closed: the settings of a line in another
// program's use (a slow cooked line here) come back once the control lets go of it.
TEST_F(PtyPort, ClosingHandsTheLineBackAsItWasFound) {
    termios found{};
    ASSERT_EQ(::tcgetattr(slave_, &found), 0);
    ::cfsetispeed(&found, B4800);
    ::cfsetospeed(&found, B4800);
    found.c_lflag |= ICANON | ECHO;
    found.c_iflag |= ICRNL;
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<SerialControl>&)> close;
    } cases[] = {
        {"PortOpen false", [](auto& c) { c->setPortOpen(false); }},
        {"the control ended while open", [](auto& c) { c.reset(); }},
        {"new settings while open, then closed",
         [](auto& c) {
             c->setSettings("115200,N,8,1");
             c->setPortOpen(false);
         }},
        {"closed right after a write",
         [this](auto& c) {
             c->Output("@01STOP\r");
             c->setPortOpen(false);
             EXPECT_EQ(deviceReads(8), "@01STOP\r");
         }},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &found), 0) << std::strerror(errno);
        auto c = std::make_unique<SerialControl>();
        openControl(*c);
        termios open{};
        ASSERT_EQ(::tcgetattr(slave_, &open), 0);
        EXPECT_EQ(::cfgetospeed(&open), B9600) << k.name;
        EXPECT_EQ(open.c_lflag & ICANON, 0u) << k.name;
        k.close(c);
        termios after{};
        ASSERT_EQ(::tcgetattr(slave_, &after), 0);
        EXPECT_EQ(::cfgetispeed(&after), B4800) << k.name;
        EXPECT_EQ(::cfgetospeed(&after), B4800) << k.name;
        EXPECT_EQ(after.c_lflag, found.c_lflag) << k.name;
        EXPECT_EQ(after.c_iflag, found.c_iflag) << k.name;
        EXPECT_EQ(after.c_oflag, found.c_oflag) << k.name;
        EXPECT_EQ(after.c_cflag, found.c_cflag) << k.name;
        EXPECT_EQ(std::memcmp(after.c_cc, found.c_cc, sizeof after.c_cc), 0) << k.name;
    }
}

TEST_F(PtyPort, VanishedDeviceIsAControlError) {
    SerialControl c;
    openControl(c);
    ::close(master_);
    master_ = -1;
    EXPECT_THROW(c.Input(), ControlError);
}

}  // namespace
