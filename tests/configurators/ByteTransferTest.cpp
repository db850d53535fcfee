/*
 * Checks how single bits and bytes cross the USB link: shift arithmetic, line levels, bit and byte
 * order, pauses, and what happens when a query fails mid-transfer. The link tests call Wire first,
 * which installs a scripted USB backend and opens the handle that the transfer functions take from
 * the shared link state. They then run one transfer and compare the command log, the recorded
 * closes and the Run's abort flag with what the protocol requires.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "configurators/AdapterLink.h"
#include "configurators/ByteTransfer.h"
#include "tests/configurators/Rig.h"
#include "tests/support/UsbInProcess.h"

namespace {

using byteTransfer::ShiftLeftLong;
using byteTransfer::ShiftRightLong;

// Both shifts work on the 32-bit pattern: left drops the bits pushed out, right fills with zeros
// instead of the sign. So -1 shifted right by 8 gives 16777215 (0x00FFFFFF), and INT_MIN by 24
// gives 128.
struct ShiftCase {
    std::int32_t value;
    int n;
    std::int32_t left, right;
};

TEST(Shifts, EdgeCases) {
    const ShiftCase cases[] = {
        {128, 24, INT_MIN, 0},
        {INT_MIN, 24, 0, 128},
        {-1, 8, -256, 16777215},
        {-1, 0, -1, -1},
        {0x12345678, 8, 0x34567800, 0x123456},
        {255, 16, 0xFF0000, 0},
        {-2147483647, 16, 0x10000, 0x8000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftLeftLong(c.value, c.n), c.left) << c.value << " << " << c.n;
        EXPECT_EQ(ShiftRightLong(c.value, c.n), c.right) << c.value << " >> " << c.n;
    }
}

// A USB adapter that answers from a function and records every command.
class BytesOnUsb : public cfgtest::Rig {
  protected:
    // Must run before a test touches usb or recorder, which are null until then. The ASSERT at its
    // end leaves only this function, not the calling test.
    void Wire(std::function<std::string(const std::string&)> reply) {
        usb = std::make_shared<platform::UsbInProcess>();
        usb->addDevice("CFG9", std::move(reply));
        recorder = std::make_shared<testsupport::UsbCloseRecorder>(*usb);
        platform::setUsbBackend(recorder);
        auto& link = adapterLink::link();
        link.LinkType = adapterLink::kUsbLink;
        ASSERT_EQ(platform::fnVeltrunicComOpen(0, link.UsbHandle), 1);
    }
    ~BytesOnUsb() override { platform::setUsbBackend(nullptr); }

    std::shared_ptr<platform::UsbInProcess> usb;
    std::shared_ptr<testsupport::UsbCloseRecorder> recorder;
};

// Expected log for written bits, three commands each: set the level on E, then clock D up and
// down. The characters are E levels, so already inverted data bits.
std::vector<std::string> BitCommands(const std::string& dataBits) {
    std::vector<std::string> out;
    for (char e : dataBits) {
        out.push_back(std::string("E=") + e);
        out.push_back("D=1");
        out.push_back("D=0");
    }
    return out;
}

TEST_F(BytesOnUsb, WrittenBitsAreInvertedOnELowBitFirst) {
    Wire([](const std::string&) { return "OK"; });
    // 0x35 is 00110101; low bit first that is 10101100, and inverted on E 01010011.
    const std::pair<int, const char*> cases[] = {
        {0, "11111111"}, {255, "00000000"}, {1, "01111111"}, {0x35, "01010011"}};
    for (const auto& [value, eLevels] : cases) {
        // The log grows across the cases, so only the commands after this mark belong to the
        // current byte.
        const std::size_t before = usb->commands(0).size();
        byteTransfer::Run run;
        byteTransfer::WriteConfigByte(run, value);
        const std::vector<std::string> all = usb->commands(0);
        std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(sent, BitCommands(eLevels)) << value;
        EXPECT_FALSE(run.TransferAbort);
    }
}

TEST_F(BytesOnUsb, PausesPerBitFollowProgramAndLink) {
    Wire([](const std::string&) { return "OK"; });
    byteTransfer::Run tdh{true, false};
    byteTransfer::WriteConfigByte(tdh, 7);
    // Eight bits with three pauses each.
    EXPECT_EQ(waits.size(), 24u);
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 3), (std::vector<int>{5, 10, 10}));
    waits.clear();
    byteTransfer::Run td{false, false};
    byteTransfer::WriteConfigByte(td, 7);
    // Without the 5 pause, two pauses of 10 remain per bit, so 16.
    EXPECT_EQ(waits, std::vector<int>(16, 10));
}

TEST_F(BytesOnUsb, EmptyClockReplyEndsTheTransferAtOnce) {
    int clocks = 0;
    Wire([&](const std::string& cmd) -> std::string {
        // Only rising clocks are counted, so the first bit goes through whole and the second fails
        // on its clock.
        if (cmd == "D=1" && ++clocks == 2)
            return "";
        return "OK";
    });
    ui->expectMessage("Unplug the USB and retry");
    byteTransfer::Run run;
    byteTransfer::WriteHighSpeed(run, 0);
    EXPECT_TRUE(run.TransferAbort);
    // The log stops at the failed D=1: no D=0 follows it.
    EXPECT_EQ(usb->commands(0), (std::vector<std::string>{"E=1", "D=1", "D=0", "E=1", "D=1"}));
    EXPECT_EQ(recorder->closed, std::vector<platform::UsbHandleT>{adapterLink::link().UsbHandle});
}

TEST_F(BytesOnUsb, ReadBitsComeFromFLowBitFirst) {
    const std::string bits = "10100001";  // 0x85, bit 0 first
    std::size_t next = 0;
    Wire([&](const std::string& cmd) -> std::string {
        if (cmd == "F")
            return std::string(1, bits[next++ % 8]);
        return "OK";
    });
    byteTransfer::Run run;
    EXPECT_EQ(byteTransfer::ReadConfigByte(run), 0x85);
    const std::vector<std::string> sent = usb->commands(0);
    // Eight bits, each a clock down, a clock up and a query of F.
    ASSERT_EQ(sent.size(), 24u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"D=0", "D=1", "F"}));
}

TEST_F(BytesOnUsb, FailedFQueryIsALinkFailureAndAPartialValueIsNotStored) {
    int queries = 0;
    Wire([&](const std::string& cmd) -> std::string {
        // Twelve queries succeed, so the failure falls in the middle of the second byte.
        if (cmd == "F")
            return ++queries > 12 ? "" : "1";
        return "OK";
    });
    byteTransfer::DioMotionRows()[1].TargetPos = 4711;
    ui->expectMessage("Unplug the USB and retry");
    byteTransfer::Run run;
    byteTransfer::ReadTargetPos(run, 1);
    EXPECT_TRUE(run.TransferAbort);
    EXPECT_EQ(byteTransfer::DioMotionRows()[1].TargetPos, 4711);
    EXPECT_EQ(usb->commands(0).back(), "F");  // nothing after the failed query
    EXPECT_EQ(recorder->closed.size(), 1u);
}

TEST_F(BytesOnUsb, SpeedGoesLowByteFirst) {
    Wire([](const std::string&) { return "OK"; });
    // 78 * 256 + 32 = 20000.
    byteTransfer::DioMotionRows()[2].HighSpeed = 20000;  // bytes 32 and 78
    byteTransfer::Run run;
    byteTransfer::WriteHighSpeed(run, 2);
    std::vector<std::string> expected = BitCommands("11111011");  // 32: bit 5
    auto high = BitCommands("10001101");                          // 78: bits 1, 2, 3, 6
    expected.insert(expected.end(), high.begin(), high.end());
    EXPECT_EQ(usb->commands(0), expected);
}

}  // namespace
