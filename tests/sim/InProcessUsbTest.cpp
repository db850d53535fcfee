// The in-process USB devices: listing, opening, 64-byte exchanges and the USB faults.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Sleep.h"
#include "sim/HvDevice.h"
#include "sim/InProcessUsb.h"
#include "sim/UsbEndpoint.h"

namespace {

// Drives the in-process USB backend directly with two simulated devices, sharing one frame log and
// a manual clock. The tests open a device by index, send commands as 64-byte blocks and compare
// the reply text, then add faults to a device to see how the same calls fail. Waits go to a
// recording hook instead of real sleeping, so time-outs can be checked as exact numbers of
// milliseconds.
struct UsbFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::HvDevice> hv1 = std::make_shared<sim::HvDevice>(clock, "01");
    std::shared_ptr<sim::HvDevice> hv2 = std::make_shared<sim::HvDevice>(clock, "05");
    std::shared_ptr<sim::FrameLog> log = std::make_shared<sim::FrameLog>();
    sim::InProcessUsbBackend usb{{hv1, hv2}, log};
    std::vector<int> waits;

    UsbFixture() {
        platform::setSleepHook([this](int ms) { waits.push_back(ms); });
    }
    // The hook holds a pointer to this fixture, so it must be removed before the fixture is gone.
    ~UsbFixture() override { platform::setSleepHook({}); }

    platform::UsbHandleT open(int index) {
        platform::UsbHandleT h = 0;
        EXPECT_EQ(usb.open(index, h), 1);
        return h;
    }
    // The reply text, or "<failed>" when the call failed.
    std::string exchange(platform::UsbHandleT h, const std::string& command) {
        sim::UsbBlock out = sim::usbBlockOf(command), in{};
        // Filled with a non-zero pattern so that bytes the call leaves unwritten cannot pass for
        // the zeros after a reply.
        in.fill(0xAA);
        int r = usb.sendRecv(h, out.data(), 64, 64, in.data());
        if (r != 1)
            return "<failed>";
        return sim::usbBlockText(in.data(), 64);
    }
};

TEST_F(UsbFixture, ListsDevicesWithProductStrings) {
    int count = 0;
    EXPECT_EQ(usb.getNumDevices(count), 1);
    EXPECT_EQ(count, 2);
    unsigned char buffer[257];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(usb.getProductString(1, buffer, 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "ZRN-HV HVQ05");
    EXPECT_EQ(usb.getProductString(2, buffer, 0), 0);
}

TEST_F(UsbFixture, OpensAndExchangesBlocks) {
    auto h = open(1);
    EXPECT_EQ(usb.flush(h), 1);
    EXPECT_EQ(exchange(h, "DN"), "HVQ05");
    EXPECT_EQ(exchange(h, "HSPD=1234"), "OK");
    EXPECT_EQ(hv2->command("HSPD"), "1234");
    // HSPD was also asked of hv2 directly, but the log holds just what came through the USB calls.
    EXPECT_EQ(log->commandsIn(), (std::vector<std::string>{"DN", "HSPD=1234"}));
    EXPECT_EQ(log->entries().front().channel, "USB1");
    EXPECT_EQ(usb.close(h), 1);
    EXPECT_EQ(exchange(h, "DN"), "<failed>");
    EXPECT_EQ(usb.close(h), 0) << "a stale handle is harmless";
    EXPECT_EQ(usb.close(12345), 0);
}

TEST_F(UsbFixture, AReplyFillsTheWholeBlockWithZerosAfterIt) {
    auto h = open(0);
    sim::UsbBlock out = sim::usbBlockOf("VER"), in{};
    in.fill(0xAA);
    ASSERT_EQ(usb.sendRecv(h, out.data(), 64, 64, in.data()), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), 4), "V226");
    for (int i = 4; i < 64; ++i)
        EXPECT_EQ(in[i], 0) << i;
}

TEST_F(UsbFixture, OpenFailsAsOftenAsConfigured) {
    // The command field between the colons is empty and the count is 1: the first open fails and
    // the second succeeds.
    hv1->faults().add(sim::parseFault("usb-open-fail::1"));
    platform::UsbHandleT h = 77;
    EXPECT_EQ(usb.open(0, h), 0);
    EXPECT_EQ(usb.open(0, h), 1);
    EXPECT_EQ(exchange(h, "DN"), "HVQ01");
}

TEST_F(UsbFixture, EmptyReplyAndSilence) {
    auto h = open(0);
    // An empty reply is still a successful call with no text, whereas silence makes the call fail
    // after its time-out.
    hv1->faults().add(sim::parseFault("usb-empty:PX:1"));
    EXPECT_EQ(exchange(h, "PX"), "");
    EXPECT_EQ(exchange(h, "PX"), "0");
    usb.setTimeouts(1000, 1000);
    hv1->faults().add(sim::parseFault("silence:MST:1"));
    EXPECT_EQ(exchange(h, "MST"), "<failed>");
    EXPECT_EQ(waits, (std::vector<int>{1000})) << "the call waits out its read time-out";
}

TEST_F(UsbFixture, DelayWithinAndBeyondTheTimeout) {
    auto h = open(0);
    usb.setTimeouts(500, 500);
    hv1->faults().add(sim::parseFault("delay=200:VER:1"));
    EXPECT_EQ(exchange(h, "VER"), "V226");
    hv1->faults().add(sim::parseFault("delay=800:VER:1"));
    EXPECT_EQ(exchange(h, "VER"), "<failed>");
    // The 200 ms delay fits in the 500 ms time-out and is waited out in full; the 800 ms one is
    // cut off at 500 and the call fails.
    EXPECT_EQ(waits, (std::vector<int>{200, 500}));
}

TEST_F(UsbFixture, AVanishedDeviceFailsAndIsNoLongerListed) {
    auto h = open(1);
    hv2->faults().add(sim::parseFault("vanish:SASTAT"));
    EXPECT_EQ(exchange(h, "SASTAT"), "<failed>");
    // The fault names SASTAT, but once it has struck, other commands on the open handle fail as
    // well.
    EXPECT_EQ(exchange(h, "DN"), "<failed>");
    int count = 0;
    usb.getNumDevices(count);
    EXPECT_EQ(count, 1);
}

}  // namespace
