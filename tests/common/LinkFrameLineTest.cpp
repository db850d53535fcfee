// The serial frame on a real terminal line (a pseudo-terminal; the test plays the device on its master
// side): the reply read as it comes, a hang-up reported, bytes already taken in handed out first.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "common/link/LinkFrame.h"
#include "platform/SerialControl.h"
#include "tests/support/PtyDevice.h"

using linkFrame::ReplyStatus;

namespace {

using Clock = std::chrono::steady_clock;

class LineFrame : public ::testing::Test {
  protected:
    void SetUp() override { openLine(); }
    void TearDown() override { closeLine(); }

    void openLine() {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ::setenv("ZRN_COM8", name, 1);
        port_.InputLen = 1;
        port_.setSettings("115200,N,8,1");
        port_.setCommPort(8);
        port_.setPortOpen(true);
    }
    void closeLine() {
        if (device_.joinable())
            device_.join();
        port_.setPortOpen(false);
        ::unsetenv("ZRN_COM8");
        ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // The device: once a whole frame (up to its CR) has come, `answer` runs on the master side.
    void deviceAnswers(std::function<void()> answer) {
        device_ = std::thread([this, answer] {
            frame_ = testsupport::ReadDeviceSide(
                master_, [](const std::string& got) { return !got.empty() && got.back() == '\r'; },
                std::chrono::seconds(5));
            answer();
        });
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits (at most 5 s) until `done`.
    static void waitUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!done() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits until the line holds exactly `n` bytes not yet taken in by the port.
    void lineHolds(int n) {
        waitUntil([&] {
            int waiting = -1;
            return ::ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == n;
        });
    }
    // The device hangs up: its side of the line is closed.
    void hangUp() {
        ::close(master_);
        master_ = -1;
    }
    linkFrame::Reply exchange(const std::string& command, const linkFrame::SerialRules& rules = {},
                              const linkFrame::CharacterWatch& watch = {}) {
        const linkFrame::Reply r = linkFrame::SerialExchange(port_, "01", command, rules, watch);
        if (device_.joinable())
            device_.join();
        return r;
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread device_;
    std::string frame_;
    platform::SerialControl port_;
};

TEST_F(LineFrame, AReplyIsReadAsItComes) {
    deviceAnswers([this] {
        send("#01");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        send("1234\r");
    });
    const linkFrame::Reply r = exchange("PX");
    EXPECT_EQ(frame_, "@01PX\r");
    EXPECT_EQ(r.status, ReplyStatus::Answered);
    EXPECT_EQ(r.text, "1234");
}

// A device that stays silent is silent only once its pauses have all gone by.
TEST_F(LineFrame, ASilentDeviceIsSilentAfterItsPauses) {
    deviceAnswers([] {});
    linkFrame::SerialRules rules;
    rules.maxEmptyReads = 20;
    rules.emptyReadPauseMs = 2;
    const auto start = Clock::now();
    const linkFrame::Reply r = exchange("PX", rules);
    EXPECT_EQ(r.status, ReplyStatus::Silent);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
}

// A hang-up is a failure of the control, not a silent device, whether it comes before the reply or
// in the middle of it; what the port took in before it is handed out first.
TEST_F(LineFrame, AHangUpIsAFailureAfterTheBytesBeforeIt) {
    for (const std::string sent : {"", "12"}) {
        SCOPED_TRACE(sent);
        closeLine();
        openLine();
        // The device hangs up once the port has handed out what it sent.
        std::atomic<std::size_t> taken{0};
        deviceAnswers([this, sent, &taken] {
            send(sent);
            waitUntil([&] { return taken == sent.size(); });
            hangUp();
        });
        const linkFrame::Reply r = exchange("PX", {}, [&](char, const std::string&) {
            ++taken;
            return true;
        });
        EXPECT_EQ(r.status, ReplyStatus::Failed);
        EXPECT_EQ(r.text, sent);
        EXPECT_NE(r.failure.find("can no longer be read"), std::string::npos) << r.failure;
    }
}

// The whole reply is on the line before it is read; the port takes it in, and while the window's
// events run after its first character the device hangs up. The reply is still read whole from what
// the port took in; the hang-up is reported at the next frame.
TEST_F(LineFrame, AReplyTakenInBeforeAHangUpComesFirst) {
    deviceAnswers([this] {
        send("5678\r");
        lineHolds(5);
    });
    linkFrame::SerialRules rules;
    rules.whileOnLine = [this] { device_.join(); };
    bool hungUp = false;
    const linkFrame::Reply r = exchange("EX", rules, [&](char, const std::string&) {
        if (!hungUp) {
            hangUp();
            hungUp = true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    });
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(r.status, ReplyStatus::Answered);
    EXPECT_EQ(r.text, "5678");
    const linkFrame::Reply next = exchange("PX");
    EXPECT_EQ(next.status, ReplyStatus::Failed);
    EXPECT_NE(next.failure.find("can no longer be read"), std::string::npos) << next.failure;
}

}  // namespace
