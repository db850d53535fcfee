// The bus served on a pseudo-terminal, reached through its link as a serial port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "sim/Fault.h"
#include "sim/HvDevice.h"
#include "sim/Server.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace {

// A plain serial client on the terminal: raw bytes at a chosen rate.
class Terminal {
  public:
    Terminal(const std::string& path, speed_t speed) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0)
            setSpeed(speed);
    }
    ~Terminal() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    void setSpeed(speed_t speed) {
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speed);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    // Writes the frame and collects what comes back within `waitMs` (stopping early after `crs` CRs).
    std::string send(const std::string& frame, int waitMs = 300, int crs = 1) {
        [[maybe_unused]] ssize_t w = ::write(fd_, frame.data(), frame.size());
        return collect(waitMs, crs);
    }
    std::string collect(int waitMs, int crs = 1) {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        int seen = 0;
        while (seen < crs) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            if (p.revents & (POLLHUP | POLLERR)) {
                got += "<gone>";
                break;
            }
            char buffer[64];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                seen += buffer[i] == '\r';
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int fd_ = -1;
};

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

struct PtyFixture : ::testing::Test {
    testsupport::TempFolder dir;
    std::shared_ptr<sim::SteadyClock> clock = std::make_shared<sim::SteadyClock>();
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> hv1 = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    std::shared_ptr<sim::HvDevice> hv2 = std::make_shared<sim::HvDevice>(clock, "02", 19200);
    sim::Server server;
    std::string link = dir.path() + "/COM1";

    PtyFixture() {
        bus.add(hv1);
        bus.add(hv2);
        server.addSerialPort(bus, link, "COM1");
        server.start();
    }
};

TEST_F(PtyFixture, AddressedDeviceAnswersOthersStaySilent) {
    Terminal com(link, B9600);
    ASSERT_TRUE(com.isOpen());
    EXPECT_EQ(com.send("@01DN\r"), "HVQ01\r");
    EXPECT_EQ(com.send("@05DN\r", 150), "");
    EXPECT_EQ(com.send("@01XYZ\r"), "?XYZ\r");
    EXPECT_EQ(bus.log().commandsIn(), (std::vector<std::string>{"DN", "DN", "XYZ"}));
}

TEST_F(PtyFixture, TheRateSetOnTheTerminalDecidesWhoHears) {
    Terminal com(link, B9600);
    EXPECT_EQ(com.send("@02DN\r", 150), "") << "02 listens at 19200";
    com.setSpeed(B19200);
    EXPECT_EQ(com.send("@02DN\r"), "HVQ02\r");
    EXPECT_EQ(com.send("@01DN\r", 150), "");
    auto entries = bus.log().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().baud, 9600);
    EXPECT_EQ(entries.back().baud, 19200);
}

TEST_F(PtyFixture, BroadcastGetsNoReplyAndPrefixCarriesTheAddress) {
    Terminal com(link, B9600);
    EXPECT_EQ(com.send("@00RT=1\r", 150), "");
    EXPECT_TRUE(hv1->replyPrefix());
    EXPECT_FALSE(hv2->replyPrefix()) << "other rate";
    EXPECT_EQ(com.send("@01PX\r"), "#010\r");
}

TEST_F(PtyFixture, FaultsOnTheTerminal) {
    hv1->faults().add(sim::parseFault("lf:VER:1"));
    hv1->faults().add(sim::parseFault("delay=200:DN:1"));
    hv1->faults().add(sim::parseFault("silence:MM:1"));
    Terminal com(link, B9600);
    EXPECT_EQ(com.send("@01VER\r", 150, 2), "V226\r\n");
    EXPECT_EQ(com.send("@01DN\r", 100), "") << "not yet";
    EXPECT_EQ(com.collect(300), "HVQ01\r");
    EXPECT_EQ(com.send("@01MM\r", 150), "");
    EXPECT_EQ(com.send("@01MM\r"), "0\r");
}

TEST_F(PtyFixture, ThePortVanishesMidRun) {
    hv1->faults().add(sim::parseFault("vanish:SASTAT"));
    Terminal com(link, B9600);
    EXPECT_EQ(com.send("@01SPC\r"), "0\r");
    EXPECT_EQ(com.send("@01SASTAT\r"), "<gone>");
    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(Terminal(link, B9600).isOpen());
}

TEST_F(PtyFixture, StopRemovesTheLink) {
    EXPECT_TRUE(exists(link));
    server.stop();
    EXPECT_FALSE(exists(link));
}

TEST(ZrnsimPty, ServesTheBusNamedByItsEnvironmentLine) {
    testsupport::TempFolder dir;
    std::string link;
    {
        testsupport::SimProcess sim(
            {"--dir", dir.path(), "--hv", "01:9600:COM3", "--hv", "04:9600:COM3", "--rt", "04"});
        ASSERT_TRUE(sim.ready());
        link = sim.env("ZRN_COM3");
        EXPECT_EQ(link, dir.path() + "/COM3");
        Terminal com(link, B9600);
        EXPECT_EQ(com.send("@01DN\r"), "HVQ01\r");
        EXPECT_EQ(com.send("@04DN\r"), "#04HVQ04\r");
        EXPECT_EQ(sim.terminate(), 0);
    }
    EXPECT_FALSE(exists(link));
}

}  // namespace

// However the program hands its bytes over, a paced line and a fast one deliver every frame and reply
// whole and in order.
TEST(PtyLine, BurstsAndSplitFramesKeepTheirReplies) {
    for (bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "fast");
        testsupport::TempFolder dir;
        auto clock = std::make_shared<sim::SteadyClock>();
        sim::Bus bus{clock};
        bus.add(std::make_shared<sim::HvDevice>(clock, "01", 115200));
        sim::Server server;
        server.setPaced(paced);
        const std::string link = dir.path() + "/COM1";
        server.addSerialPort(bus, link, "COM1");
        server.start();
        Terminal com(link, B115200);
        EXPECT_EQ(com.send("@01DN\r@01PX\r@01MM\r", 300, 3), "HVQ01\r0\r0\r");
        EXPECT_EQ(com.send("@01D", 50), "");
        EXPECT_EQ(com.send("N\r"), "HVQ01\r");
        EXPECT_EQ(bus.log().commandsIn(), (std::vector<std::string>{"DN", "PX", "MM", "DN"}));
    }
}

// A paced line never hands a byte over before it could have come over the wire: ten bits a byte, the
// frame first, then the replies one after the other. (Only the lower bound is checked: how much later a
// loaded machine delivers is no fault of the line.)
TEST(PtyLine, PacedBytesComeNoSoonerThanTheWireAllows) {
    struct Case {
        const char* name;
        std::string frames;
        std::string replies;
        std::vector<int> earliest;  // for each reply byte, the byte times after the first write
    };
    const Case cases[] = {
        {"one frame", "@01DN\r", "HVQ01\r", {7, 8, 9, 10, 11, 12}},
        // The second frame goes on the line once the first reply is through: heard after 18 byte times.
        {"two frames at once", "@01DN\r@01PX\r", "HVQ01\r0\r", {7, 8, 9, 10, 11, 12, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir;
        auto clock = std::make_shared<sim::SteadyClock>();
        sim::Bus bus{clock};
        bus.add(std::make_shared<sim::HvDevice>(clock, "01", 9600));
        sim::Server server;
        const std::string link = dir.path() + "/COM1";
        server.addSerialPort(bus, link, "COM1");
        server.start();
        const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B9600);
        ::tcsetattr(fd, TCSANOW, &t);
        std::string got;
        std::vector<std::chrono::steady_clock::duration> at;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::write(fd, c.frames.data(), c.frames.size()), static_cast<ssize_t>(c.frames.size()));
        while (got.size() < c.replies.size()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
            at.resize(got.size(), std::chrono::steady_clock::now() - start);
        }
        ::close(fd);
        ASSERT_EQ(got, c.replies);
        const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / 9600);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_GE(at[i], c.earliest[i] * byteTime) << "reply byte " << i;
    }
}

// After a late reply, a program that sends its next frame as soon as a reply comes (the reply to an older
// frame) finds the line as a real one is: frames and replies never on it at once, each as long as its bytes
// take, so no frame comes sooner than a frame and a reply allow.
TEST(PtyLine, AfterALateReplyTheLineStillCarriesOneSideAtATime) {
    testsupport::TempFolder dir;
    auto clock = std::make_shared<sim::SteadyClock>();
    sim::Bus bus{clock};
    auto hv = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    hv->faults().add(sim::parseFault("delay=150:PX:1"));
    bus.add(hv);
    sim::Server server;
    server.addSerialPort(bus, dir.path() + "/COM1", "COM1");
    server.start();
    {
        // Each frame after a reply's CR, or after 40 ms without one.
        Terminal com(dir.path() + "/COM1", B9600);
        for (int sent = 0; sent < 20; ++sent)
            com.send("@01PX\r", 40);
    }
    server.stop();
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // on the line, in microseconds
    for (const auto& e : bus.log().entries())
        spans.push_back({e.timeUs - static_cast<std::int64_t>(e.bytes.size()) * 10'000'000 / 9600, e.timeUs});
    ASSERT_EQ(spans.size(), 40u);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GE(spans[i].first, spans[i - 1].second - 20)
            << "span " << i << " starts inside the one before: " << spans[i - 1].first << "-"
            << spans[i - 1].second << " " << spans[i].first << "-" << spans[i].second;
}

// The frame log of a paced line stamps a frame when its last byte has come and a reply when its last byte
// goes out, to the microsecond: two frames written at once at 9600 baud, the second on the line only after
// the first reply has gone, as on one pair of wires.
TEST(PtyLine, PacedLogStampsEachFrameAndReplyAtItsLastByte) {
    testsupport::TempFolder dir;
    auto clock = std::make_shared<sim::SteadyClock>();
    sim::Bus bus{clock};
    bus.add(std::make_shared<sim::HvDevice>(clock, "01", 9600));
    sim::Server server;
    const std::string link = dir.path() + "/COM1";
    server.addSerialPort(bus, link, "COM1");
    server.start();
    Terminal com(link, B9600);
    ASSERT_EQ(com.send("@01DN\r@01PX\r", 300, 2), "HVQ01\r0\r");
    const auto entries = bus.log().entries();
    ASSERT_EQ(entries.size(), 4u);
    // In byte times (1,042 us) after the first frame's last byte: its reply 6, the second frame 12, its
    // reply 14.
    const std::int64_t first = entries[0].timeUs, byteUs = 1'042;
    EXPECT_NEAR(entries[1].timeUs - first, 6 * byteUs, 30) << entries[1].bytes;
    EXPECT_NEAR(entries[2].timeUs - first, 12 * byteUs, 30) << entries[2].bytes;
    EXPECT_NEAR(entries[3].timeUs - first, 14 * byteUs, 30) << entries[3].bytes;
}
