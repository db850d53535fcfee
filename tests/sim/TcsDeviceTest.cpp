// The ZRN-TC-S model: its own identity, status word, outputs, setup settings, firmware gates,
// variables, threads and store.
#include <gtest/gtest.h>

#include "sim/Bus.h"
#include "sim/TcsDevice.h"

namespace {

// Sends text commands to a simulated ZRN-TC-S and compares its replies. Most tests call the device
// directly through ask, while the last one puts it on a bus, where baud rate, address and reply
// prefix come into play. Each test starts with a new device whose settings last through the test,
// so later replies depend on earlier commands. Motion progresses only when the test advances the
// manual clock. A refused command is echoed with "?" in front.
struct TcsFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::TcsDevice tcs{clock, "07", 9600};
    std::string ask(const std::string& c) { return tcs.command(c); }
};

TEST_F(TcsFixture, AnswersInTheFormsTheConsoleReads) {
    // The order of the pairs matters, as many reads check the write before them. DO packs the
    // outputs as bits: DO2=1 makes DO read 2, and DO=1 then replaces the whole value, switching
    // output 2 off again.
    const std::pair<const char*, const char*> cases[] = {
        {"DN", "TCQ07"},     {"ID", "ZRN-TC-S Stepper Controller"},
        {"VER", "V315"},     {"DN=TCQ12", "OK"},
        {"DN", "TCQ12"},     {"DN=HVQ12", "?DN=HVQ12"},
        {"HSPD", "1000"},    {"ACC", "300"},
        {"CUR", "500"},      {"CURR=1200", "OK"},
        {"CURR", "1200"},    {"CURI=1600", "?CURI=1600"},
        {"MS", "16"},        {"MS=4", "OK"},
        {"MS", "4"},         {"MS=3", "?MS=3"},
        {"POL=21", "OK"},    {"POL", "21"},
        {"SLOAD= 3", "OK"},  {"SLOAD", "3"},
        {"DB", "1"},         {"RT", "0"},
        {"DO", "0"},         {"DO2=1", "OK"},
        {"DO", "2"},         {"DO2", "1"},
        {"DO1", "0"},        {"DO=1", "OK"},
        {"DO", "1"},         {"DO=8", "?DO=8"},
        {"DO4=1", "?DO4=1"}, {"V0=12", "OK"},
        {"V0", "12"},        {"V31", "0"},
        {"V32", "?V32"},     {"SR1=0", "OK"},
        {"SASTAT1", "0"},    {"SPC0", "0"},
        {"EO", "1"},         {"SCV=1", "OK"},
        {"LTS", "0"},        {"LT=1", "OK"},
        {"LTS", "1"},        {"SYNC=2", "OK"},
        {"SYNO", "OK"},      {"STORE", "OK"},
        {"DRVMS", "?DRVMS"}, {"AI1", "?AI1"},
    };
    for (const auto& [command, reply] : cases)
        EXPECT_EQ(ask(command), reply) << command;
}

TEST_F(TcsFixture, FirmwareGatesTheNewerWords) {
    const char* at322[] = {"L+", "HL-"};
    // The device starts at firmware 315, as VER shows in the test above, so these words are
    // refused.
    for (const char* c : at322)
        EXPECT_EQ(ask(c), std::string("?") + c) << c;
    EXPECT_EQ(ask("DL"), "?DL");
    tcs.setFirmware(317);
    EXPECT_EQ(ask("DL=1"), "OK");
    EXPECT_EQ(ask("DL"), "1");
    // 317 is enough for DL but not for L+, so the gates are set per word.
    EXPECT_EQ(ask("L+"), "?L+");
    tcs.setFirmware(322);
    EXPECT_EQ(ask("VER"), "V322");
    EXPECT_EQ(ask("HCA=100"), "OK");
    EXPECT_EQ(ask("HCA"), "100");
    EXPECT_EQ(ask("DOBOOT=3"), "OK");
    EXPECT_EQ(ask("L-"), "OK");
}

TEST_F(TcsFixture, StatusWordShowsMotionAndTheLimitOnItsOwnBits) {
    // The high speed makes sure the limit is reached within the 20 simulated seconds below.
    EXPECT_EQ(ask("HSPD=100000"), "OK");
    EXPECT_EQ(ask("J+"), "OK");
    clock->advance(50);
    const long long moving = std::stoll(ask("MST"));
    EXPECT_NE(moving & 3, 0);  // accelerating or running
    // The same query gives 500 at rest, so CUR follows the motion state.
    EXPECT_EQ(ask("CUR"), "1000");
    clock->advance(20000);  // runs into the + limit
    const long long stopped = std::stoll(ask("MST"));
    // A status of 144, for example, passes all four checks: 144 is 128 + 16, with the three motion
    // bits and bit 8 clear.
    EXPECT_EQ(stopped & 7, 0);
    EXPECT_NE(stopped & 16, 0);   // + limit input
    EXPECT_NE(stopped & 128, 0);  // + limit error
    EXPECT_EQ(stopped & 8, 0);
}

TEST_F(TcsFixture, MovesToAnAbsolutePositionAndBack) {
    EXPECT_EQ(ask("HSPD=20000"), "OK");
    EXPECT_EQ(ask("X8000"), "OK");
    clock->advance(3000);
    EXPECT_EQ(ask("PX"), "8000");
    // The target is absolute: a relative move by 0 would leave the position at 8000.
    EXPECT_EQ(ask("X0"), "OK");
    clock->advance(3000);
    EXPECT_EQ(ask("PX"), "0");
}

TEST_F(TcsFixture, StoreHolds510Lines) {
    EXPECT_EQ(ask("SA509=&01$000000"), "OK");
    // Lines run from 0 to 509, so 509 is the last valid one.
    EXPECT_EQ(ask("SA509"), "&01$000000");
    EXPECT_EQ(ask("SA510=&01$000000"), "?SA510=&01$000000");
    EXPECT_EQ(ask("SA3"), "");
}

TEST(TcsOnBus, AnswersItsAddressWithThePrefixWhileRtIsOn) {
    auto clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus(clock);
    bus.add(std::make_shared<sim::TcsDevice>(clock, "03", 19200));
    // DB reads 2 at 19200 baud, where the 9600 baud device above reads 1.
    EXPECT_EQ(bus.exchange("@03DB\r", 19200, "COM1").bytes, "2\r");
    // The prefix is already on the reply to the command that turns it on.
    EXPECT_EQ(bus.exchange("@03RT=1\r", 19200, "COM1").bytes, "#03OK\r");
    EXPECT_EQ(bus.exchange("@03DN\r", 19200, "COM1").bytes, "#03TCQ03\r");
    EXPECT_EQ(bus.exchange("@03DN\r", 9600, "COM1").bytes, "");
}

}  // namespace
