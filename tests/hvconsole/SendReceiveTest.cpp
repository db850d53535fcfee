// The exchange of the console's link over RS-485 and USB, against the simulated ZRN-HV.
#include <gmock/gmock.h>

#include <cstring>
#include <deque>
#include <variant>

#include "common/link/UsbDevices.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/Printable.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::Truly;

namespace {

// A usable RS-485 link to one device on COM1 at address 01. The link state holds a pointer to the
// fixture's port, so tests can also close the port behind the link's back.
class SerialExchange : public rig::Fixture {
  protected:
    SerialExchange() {
        device = addSerialDevice(1, "01");
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        state.SerialBaud = "9600";
        state.SerialPortNumber = 1;
        state.DeviceAddress = "01";
        state.SerialPort = &port;
        hvLink.state.ConfigurePort();
        state.Linked();
    }
    void fault(sim::FaultKind kind, const std::string& command, int delayMs = 0,
               const std::string& text = "") {
        device->faults().add({kind, command, 0, delayMs, text});
    }
    // Each empty read is followed by a wait of 1 ms, so counting the ones gives the empty reads
    // and leaves out the 200 and 1000 ms waits that some commands ask for.
    int emptyReadWaits() const { return static_cast<int>(std::count(waits.begin(), waits.end(), 1)); }

    platform::SerialControl port;
    std::shared_ptr<sim::HvDevice> device;
};

struct WaitCase {
    const char* command;
    std::vector<int> waits;
};
// Lets a failed case print its command instead of the bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << printable::Quoted(c.command);
}

class SerialWaits : public SerialExchange, public ::testing::WithParamInterface<WaitCase> {};

// The whole list of waits is compared, so an empty list also means that no read came back empty.
// ZSR falls under two rules and waits 200 and then 1000 ms. The match is case-sensitive, as sr=1
// shows, and STORED does not count as STORE.
TEST_P(SerialWaits, WaitBeforeReadingAsTheCommandAsks) {
    std::string reply;
    SendReceive(GetParam().command, reply);
    EXPECT_EQ(waits, GetParam().waits);
}

INSTANTIATE_TEST_SUITE_P(Commands, SerialWaits,
                         ::testing::Values(WaitCase{"VER", {}}, WaitCase{"STORE", {200}},
                                           WaitCase{"DN=HVQ01", {200}}, WaitCase{"ZH+", {200}},
                                           WaitCase{"SR=1", {1000}}, WaitCase{"SASR", {1000}},
                                           WaitCase{"ZSR", {200, 1000}}, WaitCase{"sr=1", {}},
                                           WaitCase{"STORED", {}}));

// Over RS-485 a successful exchange returns 0, while over USB it returns 1.
TEST_F(SerialExchange, FramesWithAddressAndCarriageReturnAndGivesTheReply) {
    std::string reply = "old";
    EXPECT_EQ(SendReceive("VER", reply), 0);
    EXPECT_EQ(reply, "V226");
    EXPECT_THAT(serialFrames(), ElementsAre("@01VER\r"));
    EXPECT_TRUE(state.Open());
}

// After RT=1 the device puts "#01" before its replies, so ID comes back as "#01ZRN-HV" and the
// caller must see only the part after the prefix.
TEST_F(SerialExchange, StripsTheAddressPrefixOfAReply) {
    std::string reply;
    SendReceive("RT=1", reply);
    SendReceive("ID", reply);
    EXPECT_EQ(reply, "ZRN-HV");
}

TEST_F(SerialExchange, RemovesControlCharactersBeforeFraming) {
    std::string reply;
    // The explicit length of 7 keeps the written null and the literal's own terminator, which a
    // plain C string would cut off. With the 0x7f that makes eight characters, of which only V, E
    // and R may reach the frame.
    SendReceive(std::string("V\rE\nR\0", 7) + "\x7f", reply);
    EXPECT_THAT(serialFrames(), ElementsAre("@01VER\r"));
    EXPECT_EQ(reply, "V226");
}

// Each empty read moves the simulated clock by 1 ms, so a delay of 100 ms costs exactly 100 empty
// reads. This is the last delay that still succeeds; the next test adds one millisecond and fails.
TEST_F(SerialExchange, TheHundredthEmptyReadStillGetsTheReply) {
    fault(sim::FaultKind::Delay, "PX", 100);
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), 0);
    EXPECT_EQ(reply, "0");
    EXPECT_EQ(emptyReadWaits(), 100);
    EXPECT_TRUE(state.Open());
}

TEST_F(SerialExchange, TheHundredAndFirstEmptyReadTimesOut) {
    fault(sim::FaultKind::Delay, "PX", 101);
    ui->expectMessage("No Reply to Command: PX");
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(emptyReadWaits(), 101);
    EXPECT_FALSE(state.Open());
}

// A port whose reply comes in bursts once the frame is written: each number is that many empty
// reads, each text is read character by character.
class BurstPort : public platform::SerialBackend {
  public:
    explicit BurstPort(std::vector<std::variant<int, std::string>> script) {
        for (const auto& step : script) {
            // A number n becomes n entries of -1, the value of an empty read. Characters go
            // through unsigned char, so that a byte above 127 cannot turn negative and pass for an
            // empty read.
            if (const int* empty = std::get_if<int>(&step))
                reply_.insert(reply_.end(), *empty, -1);
            else
                for (char c : std::get<std::string>(step))
                    reply_.push_back(static_cast<unsigned char>(c));
        }
    }
    // Nothing can be read before a frame is written, and each write starts the script again from
    // its beginning.
    void write(const std::string&) override { reads_ = reply_; }
    int readByte() override {
        // Once the script is used up the port stays silent, so a reply without its carriage return
        // ends in a timeout.
        if (reads_.empty())
            return -1;
        const int b = reads_.front();
        reads_.pop_front();
        return b;
    }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings&) override {}

  private:
    std::deque<int> reply_;
    std::deque<int> reads_;
};

struct BurstCase {
    const char* name;
    std::vector<std::variant<int, std::string>> script;
    int result;
    const char* reply;
    int emptyReads;
};
void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.name;
}

class Bursts : public rig::Fixture, public ::testing::WithParamInterface<BurstCase> {};

// The limit of 100 applies to each gap and not to the whole reply. Slow has three gaps of 100, so
// it succeeds after 300 empty reads; StallsMidway gets "1" after 100 and then fails on the 101st
// read of its second gap, 201 in all.
TEST_P(Bursts, EveryCharacterRestartsTheCountOfEmptyReads) {
    const auto script = GetParam().script;
    platform::setSerialOpener(
        [script](int, const platform::SerialSettings&, bool) { return std::make_unique<BurstPort>(script); });
    platform::SerialControl port;
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
    state.SerialBaud = "9600";
    state.SerialPortNumber = 1;
    state.DeviceAddress = "01";
    state.SerialPort = &port;
    hvLink.state.ConfigurePort();
    state.Linked();
    if (GetParam().result < 0)
        ui->expectMessage("No Reply to Command: PX");
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(reply, GetParam().reply);
    }
    // PX asks for no wait of its own, so every recorded wait stands for an empty read.
    EXPECT_EQ(static_cast<int>(waits.size()), GetParam().emptyReads);
    EXPECT_EQ(state.Open(), GetParam().result == 0);
    // The port is local to this test and the opener is shared by the whole program, so both are
    // put back before the next test.
    port.setPortOpen(false);
    platform::setSerialOpener({});
}

INSTANTIATE_TEST_SUITE_P(Replies, Bursts,
                         ::testing::Values(BurstCase{"Slow", {100, "1", 100, "5", 100, "\r"}, 0, "15", 300},
                                           BurstCase{"StallsMidway", {100, "1", 101}, -1, "", 201}));

TEST_F(SerialExchange, MarksTheLinkUnusableBeforeItsMessageIsShown) {
    fault(sim::FaultKind::Silence, "PX");
    // Starts as true so that the test also fails if the message is not shown.
    bool openDuringMessage = true;
    ui->expectMessage(Truly([&](const std::string&) {
        openDuringMessage = state.Open();
        return true;
    }));
    std::string reply;
    SendReceive("PX", reply);
    EXPECT_FALSE(openDuringMessage);
}

struct EmptyReplyCase {
    const char* command;
    sim::FaultKind fault;
    int result;
    const char* text = "";  // the reply instead of the device's own
};
void PrintTo(const EmptyReplyCase& c, std::ostream* os) {
    *os << printable::Quoted(c.command);
}

class EmptyReplies : public SerialExchange, public ::testing::WithParamInterface<EmptyReplyCase> {};

// An empty reply to PX is a failure that makes the link unusable, while SASTAT and SA12 may be
// answered with nothing. A reply of just "#01" is empty too, because the check comes after the
// prefix is taken off. The output is cleared in both outcomes.
TEST_P(EmptyReplies, AreAFailureExceptForProgramCommands) {
    fault(GetParam().fault, GetParam().command, 0, GetParam().text);
    std::string reply;
    SendReceive("RT=1", reply);  // replies begin with "#01", which the strip takes off
    if (GetParam().result < 0)
        ui->expectMessage("No Response!");
    reply = "old";
    EXPECT_EQ(SendReceive(GetParam().command, reply), GetParam().result);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(state.Open(), GetParam().result == 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, EmptyReplies,
                         ::testing::Values(EmptyReplyCase{"PX", sim::FaultKind::EmptyReply, -1},
                                           EmptyReplyCase{"SASTAT", sim::FaultKind::EmptyReply, 0},
                                           EmptyReplyCase{"SA12", sim::FaultKind::EmptyReply, 0},
                                           EmptyReplyCase{"PX", sim::FaultKind::Garbage, -1, "#01"},
                                           EmptyReplyCase{"SA12", sim::FaultKind::Garbage, 0, "#01"}));

// No fault is set here: the simulated device itself answers this program line with nothing.
TEST_F(SerialExchange, AnEmptyProgramLineIsNoFailure) {
    std::string reply = "old";
    EXPECT_EQ(SendReceive("SA12", reply), 0);
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(state.Open());
}

// Address 00 gets no answer, so waiting for one would end in a timeout. The empty list of waits
// shows that no read was tried, and the old reply is cleared so that it cannot be taken for an
// answer.
TEST_F(SerialExchange, BroadcastSendsTheFrameAndReadsNothing) {
    state.DeviceAddress = "00";
    std::string reply = "old";
    EXPECT_EQ(SendReceive("STOP", reply), 0);
    EXPECT_EQ(reply, "");
    EXPECT_THAT(serialFrames(), ElementsAre("@00STOP\r"));
    EXPECT_THAT(waits, IsEmpty());
    EXPECT_TRUE(state.Open());
}

// The result is 0 here as after a success, so the return value alone does not tell a caller that
// nothing was sent; it has to look at the link's state or the untouched reply.
TEST_F(SerialExchange, AnUnusableLinkSendsNothingAndKeepsTheReply) {
    state.ExchangeFailed();
    std::string reply = "kept";
    EXPECT_EQ(SendReceive("PX", reply), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_THAT(serialFrames(), IsEmpty());
}

// The line feed arrives after the carriage return that ends the first reply. Left in the input, it
// would become the first character of the reply to VER.
TEST_F(SerialExchange, ALineFeedAfterTheCarriageReturnIsNotReadIntoTheNextReply) {
    fault(sim::FaultKind::TrailingLf, "J+");
    std::string reply;
    SendReceive("J+", reply);
    EXPECT_EQ(reply, "OK");
    SendReceive("VER", reply);
    EXPECT_EQ(reply, "V226");
}

// Unlike an empty reply, a port error leaves the caller's text as it was. One message is expected
// for two calls, since the second stops at the unusable link.
TEST_F(SerialExchange, AVanishedPortIsAFailedExchangeShownOnce) {
    vanishPort(1);
    ui->expectMessage(StartsWith("Communication Error! "));
    std::string reply = "kept";
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(reply, "kept");
    EXPECT_FALSE(state.Open());
    EXPECT_EQ(SendReceive("PX", reply), 0);  // the link is unusable now: nothing more is tried
}

TEST_F(SerialExchange, AClosedPortIsAFailedExchange) {
    port.setPortOpen(false);
    ui->expectMessage(StartsWith("Communication Error! "));
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_FALSE(state.Open());
}

TEST_F(SerialExchange, NoExchangeStartsWhileTheMessageOfAnotherIsOpen) {
    fault(sim::FaultKind::Silence, "PX");
    // 99 is no result of an exchange, so the later check for 0 proves that the nested call ran and
    // returned. It is refused without touching its reply, and only PX reaches the device.
    int nestedResult = 99;
    std::string nested = "kept";
    ui->expectMessage(Truly([&](const std::string&) {
        state.Linked();  // even with the link usable again nothing may go out
        nestedResult = SendReceive("VER", nested);
        return true;
    }));
    std::string reply;
    SendReceive("PX", reply);
    EXPECT_EQ(nestedResult, 0);
    EXPECT_EQ(nested, "kept");
    EXPECT_THAT(serialCommands(), ElementsAre("PX"));
}

// A usable USB link to one device, opened by index 0 through the library call, which returns 1 on
// success.
class UsbExchange : public rig::Fixture {
  protected:
    UsbExchange() {
        device = hv("01");
        setUsbDevices({device});
        EXPECT_EQ(platform::fnVeltrunicComOpen(0, state.UsbHandle), 1);
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        state.Linked();
    }
    std::shared_ptr<sim::HvDevice> device;
};

// USB carries neither address nor carriage return, so the device sees the bare command.
TEST_F(UsbExchange, SendsTheCommandAloneAndGivesTheReply) {
    std::string reply;
    EXPECT_EQ(SendReceive("VER", reply), 1);
    EXPECT_EQ(reply, "V226");
    EXPECT_THAT(usbCommands(), ElementsAre("VER"));
}

TEST_F(UsbExchange, ACommandOfSixtyFourCharactersFillsTheBlock) {
    // The 3 characters of "V1=" and 61 digits make 64, the longest command that is sent.
    const std::string command = "V1=" + std::string(61, '1');
    std::string reply;
    SendReceive(command, reply);
    EXPECT_THAT(usbCommands(), ElementsAre(command));
}

// With 62 digits the command has 65 characters. It is turned down before anything is sent, so
// there is no message and the link stays usable, unlike after a failed exchange.
TEST_F(UsbExchange, ACommandOfSixtyFiveCharactersIsRefusedSilently) {
    std::string reply = "kept";
    EXPECT_EQ(SendReceive("V1=" + std::string(62, '1'), reply), -1);
    EXPECT_EQ(reply, "kept");
    EXPECT_THAT(usbCommands(), IsEmpty());
    EXPECT_TRUE(state.Open());
}

TEST_F(UsbExchange, StripsTheAddressPrefix) {
    std::string reply;
    SendReceive("RT=1", reply);
    SendReceive("ID", reply);
    EXPECT_EQ(reply, "ZRN-HV");
}

TEST_F(UsbExchange, AnEmptyReplyClosesTheDeviceAndTheProgramGoesOn) {
    device->faults().add(rig::MakeFault(sim::FaultKind::UsbEmptyReply, "PX"));
    // Copied before the exchange, so that the check does not depend on what closing does to the
    // handle in the link state.
    const auto handle = state.UsbHandle;
    ui->expectMessage("Error communication.");
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(state.Open());
    EXPECT_THAT(usbCalls->closed, ElementsAre(handle));
    EXPECT_EQ(programEnds, 0);

    state.Linked();  // the closed device takes nothing, even where a caller does not test the link
    reply = "kept";
    EXPECT_EQ(SendReceive("VER", reply), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_THAT(usbCommands(), ElementsAre("PX"));
    // Still one close: the refused command must not close the device a second time.
    EXPECT_EQ(usbCalls->closed.size(), 1u);

    ASSERT_TRUE(usbDevices::OpenDevice(0, state));  // as the device choice or the job runner opens it
    EXPECT_EQ(SendReceive("VER", reply), 1);
    EXPECT_EQ(reply, "V226");
}

// The prefix is taken off before the test for an empty reply, so "#01" alone closes the device
// just as no text at all does.
TEST_F(UsbExchange, AReplyOfOnlyTheAddressPrefixIsAnEmptyReply) {
    device->faults().add({sim::FaultKind::Garbage, "PX", 0, 0, "#01"});
    ui->expectMessage("Error communication.");
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_FALSE(state.Open());
    EXPECT_EQ(usbCalls->closed.size(), 1u);
}

// A silent device makes the library call itself fail. The user sees the same message as for an
// empty reply, and the link becomes unusable.
TEST_F(UsbExchange, AFailedLibraryCallIsAFailedExchange) {
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "PX"));
    ui->expectMessage("Error communication.");
    std::string reply;
    EXPECT_EQ(SendReceive("PX", reply), -1);
    EXPECT_FALSE(state.Open());
}

}  // namespace
