// The RS-485 bus through one in-process port: addressing, broadcast, reply prefix, baud rate, faults.
#include <gtest/gtest.h>

#include "sim/Bus.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "tests/support/Printable.h"

namespace {

// Two devices differ in both address and baud rate, and the port starts at 9600, so at first hv1
// alone can hear it. GoogleTest builds a new fixture for each test, so settings and faults do not
// carry over. The port is declared after the bus because it is constructed from it.
struct BusFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> hv1 = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    std::shared_ptr<sim::HvDevice> hv2 = std::make_shared<sim::HvDevice>(clock, "02", 19200);
    sim::BusSerialBackend port{bus, "COM1", 9600};

    BusFixture() {
        bus.add(hv1);
        bus.add(hv2);
    }
    // Everything that can be read right now.
    std::string drain() {
        std::string got;
        // A negative value means that no byte is waiting, so the loop ends at once instead of
        // waiting for a late reply.
        for (int c; (c = port.readByte()) >= 0;)
            got += static_cast<char>(c);
        return got;
    }
    std::string send(const std::string& frame) {
        port.write(frame);
        return drain();
    }
};

TEST_F(BusFixture, TheAddressedDeviceAnswersWithCr) {
    EXPECT_EQ(send("@01DN\r"), "HVQ01\r");
    EXPECT_EQ(send("@03DN\r"), "") << "nobody at 03";
    // The log keeps the frame to 03 although nobody answered it; commandsIn gives the same frames
    // without "@", address and CR.
    EXPECT_EQ(bus.log().framesIn(), (std::vector<std::string>{"@01DN\r", "@03DN\r"}));
    EXPECT_EQ(bus.log().commandsIn(), (std::vector<std::string>{"DN", "DN"}));
    EXPECT_EQ(bus.log().repliesOut(), (std::vector<std::string>{"HVQ01\r"}));
}

TEST_F(BusFixture, AFrameArrivesWhenItsCrDoes) {
    port.write("@01V");
    EXPECT_EQ(drain(), "");
    // This write completes the first frame and carries a whole second one, and the replies come in
    // the order of the frames.
    port.write("ER\r@01MM\r");
    EXPECT_EQ(drain(), "V226\r0\r");
}

TEST_F(BusFixture, AnEndlessRunWithoutCrIsDroppedAndTheNextFrameAnswers) {
    // About a million bytes (1 << 20) with no CR.
    port.write(std::string(1 << 20, 'A'));
    port.write("@01V");
    EXPECT_EQ(drain(), "");
    // The CR after "ER" ends the overlong run, so the "@01VER" glued to it is lost with it. The DN
    // frame behind that CR is the first to be answered.
    port.write("ER\r@01DN\r");
    EXPECT_EQ(drain(), "HVQ01\r");
    auto frames = bus.log().framesIn();
    ASSERT_EQ(frames.size(), 1u) << "nothing of the run is kept";
    EXPECT_EQ(frames.front(), "@01DN\r");
}

TEST_F(BusFixture, AFrameAtAnotherBaudRateReachesNobody) {
    EXPECT_EQ(send("@02DN\r"), "");
    port.applySettings({19200, 'N', 8, 1});
    EXPECT_EQ(send("@02DN\r"), "HVQ02\r");
    // hv1 listens at 9600, so at the port's new rate of 19200 it misses even a frame with its own
    // address.
    EXPECT_EQ(send("@01HSPD=5\r"), "");
    // Asks the device directly, past the bus, so the port's baud rate plays no part.
    EXPECT_EQ(hv1->command("HSPD"), "1000") << "not obeyed either";
    auto entries = bus.log().entries();
    EXPECT_EQ(entries.front().baud, 9600);
    EXPECT_EQ(entries.back().baud, 19200);
}

TEST_F(BusFixture, BroadcastIsObeyedAndUnanswered) {
    // A second device at 9600 shows that a frame to address 00 reaches more than one listener.
    auto hv3 = std::make_shared<sim::HvDevice>(clock, "03", 9600);
    bus.add(hv3);
    EXPECT_EQ(send("@00HSPD=4321\r"), "");
    EXPECT_EQ(hv1->command("HSPD"), "4321");
    EXPECT_EQ(hv3->command("HSPD"), "4321");
    EXPECT_EQ(hv2->command("HSPD"), "1000") << "other baud rate";
}

TEST_F(BusFixture, ReplyPrefixCarriesTheAddress) {
    // RT=1 turns the prefix on, and its own reply already carries it.
    EXPECT_EQ(send("@01RT=1\r"), "#01OK\r");
    // Reads as the prefix "#01" followed by the reply "0".
    EXPECT_EQ(send("@01PX\r"), "#010\r");
    hv1->setReplyPrefix(false);
    EXPECT_EQ(send("@01PX\r"), "0\r");
}

TEST_F(BusFixture, UnknownCommandsAnswerQuestionMarkAndTheCommand) {
    EXPECT_EQ(send("@01BOGUS 1\r"), "?BOGUS 1\r");
}

struct FaultCase {
    const char* fault;
    const char* expected;  // what comes back for "@01VER\r"
};
// GoogleTest finds this by argument lookup and uses it to show the fault text of a case; without
// it the struct would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << printable::Quoted(c.fault);
}

// BusFixture already derives from ::testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BusFaults : public BusFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BusFaults, ShowUpAsConfigured) {
    hv1->faults().add(sim::parseFault(GetParam().fault));
    EXPECT_EQ(send("@01VER\r"), GetParam().expected);
    EXPECT_EQ(send("@01DN\r"), "HVQ01\r") << "other commands untouched";
}

// "silence" sends nothing, while "empty" still sends the CR, so a reader can tell them apart.
// "usb-empty" leaves a reply on this serial port unchanged.
INSTANTIATE_TEST_SUITE_P(Each, BusFaults,
                         ::testing::Values(FaultCase{"silence:VER", ""}, FaultCase{"empty:VER", "\r"},
                                           FaultCase{"error:VER", "?VER\r"},
                                           FaultCase{"garbage:VER", "\x7f~%\xfe\x1b?!\r"},
                                           FaultCase{"auto-line:VER", "$01STOP\r"},
                                           FaultCase{"lf:VER", "V226\r\n"},
                                           FaultCase{"usb-empty:VER", "V226\r"}));

TEST_F(BusFixture, CountedFaultsWearOffAndPrefixesMatch) {
    // The star matches any command that begins with "SA", and the 2 limits the fault to two
    // matches. The first write and the first query use it up, so the second write is the first to
    // be answered.
    hv1->faults().add(sim::parseFault("silence:SA*:2"));
    EXPECT_EQ(send("@01SA0=ABCDEF\r"), "");
    EXPECT_EQ(send("@01SA0\r"), "") << "silent, and the write above was not carried out";
    EXPECT_EQ(send("@01SA0=ABCDEF\r"), "OK\r");
    EXPECT_EQ(send("@01SA0\r"), "ABCDEF\r");
}

TEST_F(BusFixture, SilenceAndErrorAreNotCarriedOutEmptyAndGarbageAre) {
    // The command to match is "HSPD=1" and the last 1 is the count, so each fault hits one frame
    // and is then spent.
    hv1->faults().add(sim::parseFault("silence:HSPD=1:1"));
    send("@01HSPD=1\r");
    hv1->faults().add(sim::parseFault("error:HSPD=2:1"));
    send("@01HSPD=2\r");
    EXPECT_EQ(hv1->command("HSPD"), "1000");
    hv1->faults().add(sim::parseFault("empty:HSPD=3:1"));
    send("@01HSPD=3\r");
    // The sender saw no more than a CR, yet the new value is in force: an empty reply does not
    // prove that a command was ignored.
    EXPECT_EQ(hv1->command("HSPD"), "3");
}

TEST_F(BusFixture, ADelayedReplyComesWhenTheClockHasPassed) {
    hv1->faults().add(sim::parseFault("delay=150:PX"));
    port.write("@01PX\r");
    EXPECT_EQ(drain(), "");
    // Time moves by hand, so the limit can be tested exactly: nothing at 149 ms, the reply at 150
    // ms.
    clock->advance(149);
    EXPECT_EQ(drain(), "");
    clock->advance(1);
    EXPECT_EQ(drain(), "0\r");
}

// A paced line answers a frame when it is read whole: the log shows it when its last byte comes over the
// line, and a delayed reply that much later too.
TEST_F(BusFixture, AFrameStillOnTheLineIsLoggedWhenItsLastByteComes) {
    clock->advance(1000);
    hv1->faults().add(sim::parseFault("delay=150:PX"));
    // The last argument is the arrival time in microseconds. Six characters of 10 bits at 9600
    // baud take 6.25 ms, so a frame begun at 1000 ms is complete at 1006.25 ms.
    ASSERT_EQ(bus.exchange("@01DN\r", 9600, "COM1", 1'006'250).bytes, "HVQ01\r");
    ASSERT_EQ(bus.exchange("@01PX\r", 9600, "COM1", 1'006'250).delayMs, 150);
    std::vector<std::int64_t> times;
    for (const auto& e : bus.log().entries())
        times.push_back(e.timeMs);
    // DN and its reply, then PX, are logged at 1006, the fraction being dropped; the delayed PX
    // reply follows at 1006 + 150 = 1156. The clock itself still stands at 1000.
    EXPECT_EQ(times, (std::vector<std::int64_t>{1006, 1006, 1006, 1156}));
}

TEST(BusVanish, ThePortVanishesAtTheCommandAndStaysAway) {
    auto clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus(clock);
    auto hv = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    bus.add(hv);
    hv->faults().add(sim::parseFault("vanish:SASTAT"));
    sim::BusSerialBackend port(bus, "COM1", 9600);
    port.write("@01SPC\r");
    EXPECT_EQ(port.readByte(), '0');
    EXPECT_EQ(port.readByte(), '\r');
    // The write that triggers the fault does not throw; the loss shows at the next read, and from
    // then on writes throw as well.
    port.write("@01SASTAT\r");
    EXPECT_THROW(port.readByte(), platform::ControlError);
    EXPECT_THROW(port.write("@01SPC\r"), platform::ControlError);
}

TEST(FaultParse, RejectsMalformedTexts) {
    // The form is a kind, with "=" and a number for a delay, then a command and an optional count.
    // A negative count or a fourth field is refused.
    for (const char* bad : {"", "silent", "delay=", "delay=x", "silence:PX:-1", "silence:PX:1:2"}) {
        EXPECT_THROW(sim::parseFault(bad), std::invalid_argument) << bad;
    }
    sim::Fault f = sim::parseFault("delay=300:VER:2");
    EXPECT_EQ(f.kind, sim::FaultKind::Delay);
    EXPECT_EQ(f.delayMs, 300);
    EXPECT_EQ(f.command, "VER");
    EXPECT_EQ(f.times, 2);
    // An empty command between the colons is stored as "*", which leaves room for a count without
    // naming a command.
    EXPECT_EQ(sim::parseFault("usb-open-fail::1").command, "*");
}

}  // namespace
