/*
 * Checks how the configurator's adapter is found, how one command and its reply travel over HID or
 * USB, and how the wait on the F query ends. The first tests use in-process devices that answer
 * from small functions and record what reaches them; the later ones run on the simulated rig, once
 * for each kind of link. The backends and the link record are global, so a test has to install its
 * devices before it searches or opens, and has to leave the globals cleared behind it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "configurators/AdapterLink.h"
#include "platform/ZelkoHid.h"
#include "tests/configurators/Rig.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/UsbInProcess.h"

namespace {

using adapterLink::ConfigSendReceive;
using adapterLink::FindConfigurator;

// HID and USB devices that answer from a table, recording what they get.
struct Libraries {
    std::shared_ptr<platform::UsbInProcess> hidDevices = std::make_shared<platform::UsbInProcess>();
    std::shared_ptr<platform::UsbInProcess> usb = std::make_shared<platform::UsbInProcess>();

    Libraries() {
        platform::setHidBackend(std::make_shared<platform::HidOverUsb>(hidDevices));
        platform::setUsbBackend(usb);
    }
    // Resets the link record as well as the backends, so that no handle or link type from one test
    // is seen by the next.
    ~Libraries() {
        platform::setHidBackend(nullptr);
        platform::setUsbBackend(nullptr);
        adapterLink::link() = {};
    }
};

// In the rows, expected is 2 when the HID adapter is taken, 1 for a USB one and 0 when none is
// found.
struct FindCase {
    const char* name;
    std::vector<std::string> hid, usb;
    int usbCountResult;
    std::int16_t expected;
    std::int16_t usbIndex;  // -1: left as it was
};

class FindConfiguratorTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindConfiguratorTest, TakesTheRightAdapter) {
    const FindCase& c = GetParam();
    Libraries libs;
    // Devices are numbered in the order they are added, so a name's place in the list is the index
    // the search reports.
    for (const auto& name : c.hid)
        libs.hidDevices->addDevice(name, [](const std::string&) { return "OK"; });
    for (const auto& name : c.usb)
        libs.usb->addDevice(name, [](const std::string&) { return "OK"; });
    // This is the result of the count call, set apart from the number of devices added. The search
    // goes on only when it is exactly 1: one matching device with a result of 0 or 2 is not found.
    libs.usb->setCountResult(c.usbCountResult);
    std::int16_t index = -1;
    EXPECT_EQ(FindConfigurator(index), c.expected);
    EXPECT_EQ(index, c.usbIndex);
    // Only a HID adapter is opened by the search.
    EXPECT_EQ(libs.hidDevices->openHandles(0).size(), c.expected == adapterLink::kHidLink ? 1u : 0u);
    for (std::size_t i = 0; i < c.usb.size(); ++i)
        EXPECT_TRUE(libs.usb->openHandles(static_cast<int>(i)).empty());
}

// HID is strict: the name must begin with the tag in capitals, and only device 0 is looked at. USB
// takes the tag anywhere and in either case, so "zrn cfg9 box" matches. In FirstUsbWins, index 0
// lacks the tag and index 1 is taken before index 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindConfiguratorTest,
    ::testing::Values(FindCase{"HidFirst", {"CFG9 Adapter"}, {"CFG9 USB"}, 1, 2, -1},
                      FindCase{"HidNameIsCaseSensitive", {"cfg9 adapter"}, {}, 1, 0, -1},
                      FindCase{"UsbMatchIgnoresCase", {"cfg9 adapter"}, {"zrn cfg9 box"}, 1, 1, 0},
                      FindCase{"OnlyHidIndexZero", {"Keyboard", "CFG9 Adapter"}, {}, 1, 0, -1},
                      FindCase{"HidTagMustLead", {"X CFG9"}, {}, 1, 0, -1},
                      FindCase{"FirstUsbWins", {}, {"ZRN-GB GBQ01", "CFG9 A", "CFG9 B"}, 1, 1, 1},
                      FindCase{"UsbCountNotOne", {}, {"CFG9 A"}, 0, 0, -1},
                      FindCase{"UsbCountTwo", {}, {"CFG9 A"}, 2, 0, -1},
                      FindCase{"Nothing", {}, {}, 1, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigSendReceive, UsbBlockHoldsAtMost64Characters) {
    Libraries libs;
    libs.usb->addDevice("CFG9", [](const std::string&) { return "1"; });
    auto& link = adapterLink::link();
    link.LinkType = adapterLink::kUsbLink;
    // The search leaves USB adapters closed, so the handle has to be opened here before anything
    // can be exchanged.
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, link.UsbHandle), 1);

    std::string reply = "before";
    // 65 characters do not fit the block: the call fails before anything is sent and leaves the
    // caller's reply as it was.
    EXPECT_EQ(ConfigSendReceive(std::string(65, 'X'), reply), -1);
    EXPECT_EQ(reply, "before");
    EXPECT_TRUE(libs.usb->blocks(0).empty());

    EXPECT_EQ(ConfigSendReceive(std::string(64, 'X'), reply), 1);
    ASSERT_EQ(libs.usb->blocks(0).size(), 1u);
    EXPECT_EQ(libs.usb->blocks(0)[0], std::string(64, 'X'));  // no zero byte in it
    EXPECT_EQ(reply, "1");

    // A shorter command is filled up with zero bytes to the full block: 1 character and 63 zeros
    // make 64.
    EXPECT_EQ(ConfigSendReceive("F", reply), 1);
    EXPECT_EQ(libs.usb->blocks(0)[1], "F" + std::string(63, '\0'));
}

// HID text is padded with spaces to 63 characters in both directions: "D=1" gets 60, "10" gets 61.
// The second reply is shorter than the first so that a reused buffer would show the old "0".
TEST(ConfigSendReceive, HidCommandPaddedAndEachReplyInFreshSpaces) {
    Libraries libs;
    std::vector<std::string> replies = {"10", "1"};
    // Each command uses up one reply, so the list needs one entry for every exchange made below.
    libs.hidDevices->addDevice("CFG9 Adapter", [&](const std::string&) {
        std::string r = replies.front();
        replies.erase(replies.begin());
        return r;
    });
    std::int16_t index = -1;
    auto& link = adapterLink::link();
    link.LinkType = FindConfigurator(index);
    ASSERT_EQ(link.LinkType, adapterLink::kHidLink);

    std::string reply;
    EXPECT_EQ(ConfigSendReceive("D=1", reply), 1);
    EXPECT_EQ(reply, "10" + std::string(61, ' '));
    EXPECT_EQ(ConfigSendReceive("F", reply), 1);
    EXPECT_EQ(reply, "1" + std::string(62, ' '));  // nothing of "10" behind it
    ASSERT_EQ(libs.hidDevices->commands(0).size(), 2u);
    EXPECT_EQ(libs.hidDevices->commands(0)[0], "D=1" + std::string(60, ' '));
    EXPECT_EQ(libs.hidDevices->commands(0)[1], "F" + std::string(62, ' '));
}

// Rig already brings the GoogleTest fixture base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class LinkOnSim : public cfgtest::Rig, public ::testing::WithParamInterface<cfgtest::Via> {};

TEST_P(LinkOnSim, FailedExchangeIsNegativeAndFQueryReportsOnce) {
    Plug(GetParam()).setFailAfter(2);
    OpenLink();
    std::string reply;
    EXPECT_EQ(ConfigSendReceive("E=1", reply), 1);
    EXPECT_EQ(ConfigSendReceive("E=0", reply), -1);
    // The plain exchange above reports its failure only through -1. The message is expected just
    // before the wait, which is what shows it.
    ui->expectMessage(GetParam() == cfgtest::Via::Hid ? "Communication Error!" : "Unplug the USB and retry");
    EXPECT_EQ(adapterLink::WaitForFInput(1), adapterLink::Wait::Failed);
    EXPECT_EQ(Commands().size(), 3u);  // the wait stopped at its first failed query
}

TEST_P(LinkOnSim, WaitGivesUpAfter101Queries) {
    Plug(GetParam());
    OpenLink();
    // The simulated input reads 0, so waiting for 1 uses up all 101 queries, while waiting for 0
    // below matches on the first.
    EXPECT_EQ(adapterLink::WaitForFInput(1), adapterLink::Wait::NoMatch);
    EXPECT_EQ(Commands(), std::vector<std::string>(101, "F"));
    // Without this the count below would include the 101 queries already recorded.
    ClearCommands();
    EXPECT_EQ(adapterLink::WaitForFInput(0), adapterLink::Wait::Matched);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_P(LinkOnSim, CloseLinkGivesTheAdapterBack) {
    Plug(GetParam());
    OpenLink();
    EXPECT_FALSE(LinkClosed());
    adapterLink::CloseLink();
    EXPECT_TRUE(LinkClosed());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkOnSim, ::testing::Values(cfgtest::Via::Hid, cfgtest::Via::Usb),
                         [](const auto& info) { return cfgtest::ViaName(info.param); });

}  // namespace
