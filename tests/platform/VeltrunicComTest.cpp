/*
 * Exercises the fnVeltrunicCom calls against an in-process USB backend and checks result codes,
 * handles and 64-byte blocks. The fixture registers two devices and installs the backend; a test
 * then opens a device by the number addDevice gave, sends a command block and compares what the
 * device callback recorded, the reply block and the backend's logs. The installed backend outlives
 * a single call, so the fixture sets it before each test and clears it after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "tests/support/UsbInProcess.h"
#include "platform/VeltrunicCom.h"

using namespace platform;

namespace {

using Block = std::array<unsigned char, 64>;

Block blockOf(const std::string& command) {
    // Zeroed first, so the padding ends a short command: "VER" gives three characters and 61
    // zeros. A command longer than the block is cut at 64 bytes.
    Block b{};
    std::memcpy(b.data(), command.data(), std::min(command.size(), b.size()));
    return b;
}

std::string textOf(const Block& b) {
    std::string s(reinterpret_cast<const char*>(b.data()), b.size());
    // With no zero in the block, find gives npos and substr keeps all 64 characters.
    return s.substr(0, s.find('\0'));
}

TEST(VeltrunicCom, WithoutADeviceServerNoDeviceIsFound) {
    setUsbBackend(nullptr);
    int count = -1;
    EXPECT_EQ(fnVeltrunicComGetNumDevices(count), 1);
    EXPECT_EQ(count, 0);
    UsbHandleT h = 0;
    EXPECT_EQ(fnVeltrunicComOpen(0, h), 0);
    fnVeltrunicComClose(1);  // harmless
}

class InProcessUsb : public ::testing::Test {
  protected:
    void SetUp() override {
        other = usb->addDevice("ZRN-GBQDEV", [](const std::string&) { return "GB"; });
        hv = usb->addDevice("Veltrunic ZRN-hvqDEV", [this](const std::string& cmd) {
            seen = cmd;
            return cmd == "VER" ? std::string("#01V226") : std::string();
        });
        setUsbBackend(usb);
    }
    // The device callback writes to seen through this, so the backend is taken out before the
    // fixture is destroyed.
    void TearDown() override { setUsbBackend(nullptr); }

    std::shared_ptr<UsbInProcess> usb = std::make_shared<UsbInProcess>();
    int other = -1, hv = -1;
    std::string seen;
};

TEST_F(InProcessUsb, ListsDevicesWithTheirProductStrings) {
    int count = 0;
    ASSERT_EQ(fnVeltrunicComGetNumDevices(count), 1);
    EXPECT_EQ(count, 2);
    std::array<unsigned char, 257> buffer;
    // Non-zero filler: the string comparison passes only if the call writes the terminating zero
    // itself.
    buffer.fill(0xAA);
    fnVeltrunicComGetProductString(hv, buffer.data(), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "Veltrunic ZRN-hvqDEV");
    EXPECT_EQ(fnVeltrunicComGetProductString(5, buffer.data(), 0), 0);
    usb->setCountResult(0);
    EXPECT_EQ(fnVeltrunicComGetNumDevices(count), 0);
}

TEST_F(InProcessUsb, ExchangeGivesTheDevicesReplyBlock) {
    EXPECT_EQ(fnVeltrunicComSetTimeouts(5000, 5000), 1);
    EXPECT_EQ(usb->readTimeoutMs(), 5000);
    UsbHandleT h = 0;
    ASSERT_NE(fnVeltrunicComOpen(hv, h), 0);
    EXPECT_EQ(fnVeltrunicComFlush(h), 1);
    EXPECT_EQ(usb->flushes(h), 1);

    Block out = blockOf("VER"), in;
    // The filler shows that the whole block is written: the seven characters of "#01V226" must be
    // followed by 57 zeros, not by leftovers.
    in.fill(0xFF);
    EXPECT_EQ(fnVeltrunicComSendRecv(h, out.data(), 64, 64, in.data()), 1);
    EXPECT_EQ(seen, "VER");
    EXPECT_EQ(textOf(in), "#01V226");
    EXPECT_TRUE(std::all_of(in.begin() + 7, in.end(), [](unsigned char c) { return c == 0; }));

    // A 64-character command fills the block without a terminating zero.
    const std::string full(64, 'A');
    out = blockOf(full);
    fnVeltrunicComSendRecv(h, out.data(), 64, 64, in.data());
    EXPECT_EQ(seen, full);
    EXPECT_EQ(usb->blocks(hv).back(), full);
    EXPECT_EQ(usb->commands(hv), (std::vector<std::string>{"VER", full}));
    EXPECT_TRUE(usb->commands(other).empty());
}

TEST_F(InProcessUsb, DeviceIsHeldByOneHandleAtATime) {
    UsbHandleT first = 0, second = 0;
    ASSERT_NE(fnVeltrunicComOpen(hv, first), 0);
    EXPECT_EQ(fnVeltrunicComOpen(hv, second), 0);  // left open by an earlier run
    fnVeltrunicComClose(first);
    ASSERT_NE(fnVeltrunicComOpen(hv, second), 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(usb->openHandles(hv), std::vector<UsbHandleT>{second});
}

TEST_F(InProcessUsb, OpenCanBeMadeToFail) {
    usb->setOpenFails(hv, true);
    UsbHandleT h = 0;
    EXPECT_EQ(fnVeltrunicComOpen(hv, h), 0);
    EXPECT_EQ(fnVeltrunicComOpen(7, h), 0);
    usb->setOpenFails(hv, false);
    EXPECT_NE(fnVeltrunicComOpen(hv, h), 0);
}

TEST_F(InProcessUsb, UnknownAndStaleHandlesAreHarmless) {
    UsbHandleT h = 0;
    ASSERT_NE(fnVeltrunicComOpen(hv, h), 0);
    EXPECT_EQ(fnVeltrunicComClose(h), 1);
    EXPECT_EQ(fnVeltrunicComClose(h), 0);  // stale
    EXPECT_EQ(fnVeltrunicComClose(12345), 0);
    EXPECT_EQ(fnVeltrunicComFlush(h), 0);
    Block out = blockOf("VER"), in;
    in.fill(0xFF);
    EXPECT_EQ(fnVeltrunicComSendRecv(h, out.data(), 64, 64, in.data()), 0);
    // The failed exchange must still clear the start of the reply block; leftover 0xFF bytes would
    // show up as text here.
    EXPECT_EQ(textOf(in), "");
    EXPECT_TRUE(usb->commands(hv).empty());
}

}  // namespace
