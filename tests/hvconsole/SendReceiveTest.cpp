// The exchange of the console's link over RS-485 and USB.
#include <gmock/gmock.h>

#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"

using modVeltrunic::SendReceive;
using modVeltrunic::state;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class SerialExchange : public rig::Fixture {
protected:
    void SetUp() override {
        rig::Fixture::SetUp();
        device = &bus->addDevice(1, "01");
        port.setSettings("9600,N,8,1");
        port.setCommPort(1);
        port.setPortOpen(true);
        state.LinkType = commLink::kLinkSerial;
        state.LinkOpen = true;
        state.DeviceAddress = "01";
        state.SerialPort = &port;
    }
    void TearDown() override {
        state.SerialPort = nullptr;
        rig::Fixture::TearDown();
    }
    int emptyReadWaits() const { return static_cast<int>(std::count(waits.begin(), waits.end(), 1)); }

    rig::HvDevice* device = nullptr;
    platform::SerialControl port;
};

struct WaitCase {
    const char* command;
    std::vector<int> waits;
};

class SerialWaits : public SerialExchange, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SerialWaits, WaitsBeforeReadingAsTheCommandAsks) {
    std::string reply;
    EXPECT_EQ(SendReceive(GetParam().command, reply), 0);
    EXPECT_EQ(waits, GetParam().waits);
    EXPECT_THAT(ui->messages, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SerialWaits,
                         ::testing::Values(WaitCase{"VER", {}}, WaitCase{"STORE", {200}},
                                           WaitCase{"DN=HVQ02", {200}}, WaitCase{"ZH+", {200}},
                                           WaitCase{"SR=1", {1000}}, WaitCase{"XSR", {1000}},
                                           WaitCase{"ZSR", {200, 1000}}, WaitCase{"sr=1", {}},
                                           WaitCase{"STORED", {}}));

TEST_F(SerialExchange, FramesWithAddressAndCarriageReturnAndGivesTheReply) {
    std::string reply = "old";
    EXPECT_EQ(SendReceive("VER", reply), 0);
    EXPECT_EQ(reply, "V226");
    EXPECT_THAT(bus->frames(), ElementsAre("@01VER\r"));
    EXPECT_TRUE(state.LinkOpen);
}

TEST_F(SerialExchange, StripsTheAddressPrefixOfAReply) {
    device->replies["PX"] = "#01-1500";
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), 0);
    EXPECT_EQ(reply, "-1500");
}

TEST_F(SerialExchange, RemovesControlCharactersBeforeFraming) {
    std::string reply;
    SendReceive(std::string("V\rE\nR\0", 7) + "\x7f", reply);
    EXPECT_THAT(bus->frames(), ElementsAre("@01VER\r"));
}

TEST_F(SerialExchange, HundredEmptyReadsStillGetTheReply) {
    device->delayReads = 100;
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), 0);
    EXPECT_EQ(reply, "0");
    EXPECT_EQ(emptyReadWaits(), 100);
    EXPECT_TRUE(state.LinkOpen);
}

TEST_F(SerialExchange, TheHundredAndFirstEmptyReadTimesOut) {
    device->delayReads = 101;
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(emptyReadWaits(), 101);
    EXPECT_FALSE(state.LinkOpen);
    EXPECT_THAT(ui->messages, ElementsAre("No Reply to Command: PX"));
}

TEST_F(SerialExchange, MarksTheLinkUnusableBeforeItsMessageIsShown) {
    device->silentOn.insert("PX");
    bool openDuringMessage = true;
    ui->onMessage = [&](const std::string&) { openDuringMessage = state.LinkOpen; };
    std::string reply;
    SendReceive("PX", reply);
    EXPECT_FALSE(openDuringMessage);
}

struct EmptyReplyCase {
    const char* command;
    const char* deviceReply;
    int result;
    std::vector<std::string> messages;
};

class EmptyReplies : public SerialExchange, public ::testing::WithParamInterface<EmptyReplyCase> {};

TEST_P(EmptyReplies, AreAFailureExceptForProgramCommands) {
    device->replies[GetParam().command] = GetParam().deviceReply;
    std::string reply = "old";
    EXPECT_EQ(SendReceive(GetParam().command, reply), GetParam().result);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(state.LinkOpen, GetParam().result == 0);
    EXPECT_EQ(ui->messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Replies, EmptyReplies,
                         ::testing::Values(EmptyReplyCase{"PX", "", -1, {"No Response!"}},
                                           EmptyReplyCase{"PX", "#01", -1, {"No Response!"}},
                                           EmptyReplyCase{"SASTAT", "", 0, {}},
                                           EmptyReplyCase{"SA12", "", 0, {}},
                                           EmptyReplyCase{"SA12", "#01", 0, {}}));

TEST_F(SerialExchange, BroadcastSendsTheFrameAndReadsNothing) {
    state.DeviceAddress = "00";
    std::string reply = "old";
    EXPECT_EQ(SendReceive("STOP", reply), 0);
    EXPECT_EQ(reply, "");
    EXPECT_THAT(bus->frames(), ElementsAre("@00STOP\r"));
    EXPECT_THAT(waits, IsEmpty());
    EXPECT_TRUE(state.LinkOpen);
}

TEST_F(SerialExchange, AnUnusableLinkSendsNothingAndKeepsTheReply) {
    state.LinkOpen = false;
    std::string reply = "kept";
    EXPECT_EQ(SendReceive("PX", reply), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_THAT(bus->frames(), IsEmpty());
}

TEST_F(SerialExchange, ALineFeedAfterTheCarriageReturnStartsTheNextReply) {
    device->trailingLf = true;
    device->replies["J+"] = "OK";
    std::string reply;
    SendReceive("J+", reply);
    EXPECT_EQ(reply, "OK");
    SendReceive("VER", reply);
    EXPECT_EQ(reply, "\nV226");
}

TEST_F(SerialExchange, AControlFailureIsAFailedExchangeShownOnce) {
    bus->failWrites.insert(1);
    std::string reply = "kept";
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(reply, "kept");
    EXPECT_FALSE(state.LinkOpen);
    EXPECT_THAT(ui->messages, ElementsAre("Communication Error! write failed"));
}

TEST_F(SerialExchange, AClosedPortIsAFailedExchange) {
    port.setPortOpen(false);
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_FALSE(state.LinkOpen);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].rfind("Communication Error! ", 0), 0u);
}

TEST_F(SerialExchange, NoExchangeStartsWhileTheMessageOfAnotherIsOpen) {
    device->silentOn.insert("PX");
    state.LinkType = commLink::kLinkSerial;
    int nestedResult = 99;
    ui->onMessage = [&](const std::string&) {
        state.LinkOpen = true;  // even with the link usable again nothing may go out
        std::string nested = "kept";
        nestedResult = SendReceive("VER", nested);
        EXPECT_EQ(nested, "kept");
    };
    std::string reply;
    SendReceive("PX", reply);
    EXPECT_EQ(nestedResult, 0);
    EXPECT_THAT(bus->commands(), ElementsAre("PX"));
}

class UsbExchange : public rig::Fixture {
protected:
    void SetUp() override {
        rig::Fixture::SetUp();
        usb->devices.push_back({"ZRN HVQ01", &device});
        ASSERT_EQ(usb->open(0, state.UsbHandle), 1);
        state.LinkType = commLink::kLinkUsb;
        state.LinkOpen = true;
    }
    rig::HvDevice device{"01"};
};

TEST_F(UsbExchange, SendsTheCommandInAZeroFilledBlock) {
    std::string reply;
    EXPECT_EQ(SendReceive("VER", reply), 1);
    EXPECT_EQ(reply, "V226");
    ASSERT_EQ(usb->blocks.size(), 1u);
    std::vector<unsigned char> expected(64, 0);
    std::memcpy(expected.data(), "VER", 3);
    EXPECT_EQ(usb->blocks[0], expected);
}

TEST_F(UsbExchange, ACommandOfSixtyFourCharactersFillsTheBlock) {
    const std::string command(64, 'A');
    std::string reply;
    EXPECT_EQ(SendReceive(command, reply), 1);
    ASSERT_EQ(usb->blocks.size(), 1u);
    EXPECT_EQ(usb->blocks[0], std::vector<unsigned char>(64, 'A'));
}

TEST_F(UsbExchange, ACommandOfSixtyFiveCharactersIsRefusedSilently) {
    std::string reply = "kept";
    EXPECT_EQ(SendReceive(std::string(65, 'A'), reply), -1);
    EXPECT_EQ(reply, "kept");
    EXPECT_THAT(usb->blocks, IsEmpty());
    EXPECT_THAT(ui->messages, IsEmpty());
}

TEST_F(UsbExchange, StripsTheAddressPrefix) {
    device.replies["PX"] = "#0142";
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), 1);
    EXPECT_EQ(reply, "42");
}

TEST_F(UsbExchange, AnEmptyReplyClosesTheDeviceAndTheProgramGoesOn) {
    device.replies["PX"] = "#01";
    const auto handle = state.UsbHandle;
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(state.LinkOpen);
    EXPECT_THAT(usb->closed, ElementsAre(handle));
    EXPECT_THAT(ui->messages, ElementsAre("Error communication."));
    EXPECT_EQ(programEnds, 0);
}

TEST_F(UsbExchange, AFailedLibraryCallIsAFailedExchange) {
    usb->close(state.UsbHandle);
    device.replies["PX"] = "5";
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_FALSE(state.LinkOpen);
    EXPECT_THAT(ui->messages, ElementsAre("Error communication."));
}

}  // namespace
