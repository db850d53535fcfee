// The ZRN-GB model: identity, settings in the forms the console reads, firmware gates, variables,
// threads, outputs, current and the 1275-line store.
#include <gtest/gtest.h>

#include "sim/GbDevice.h"

namespace {

// The clock is declared before the device because members are built in that order and the device
// takes the clock. The "07" comes back in the name GBQ07.
struct GbFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::GbDevice gb{clock, "07"};
    std::string ask(const std::string& c) { return gb.command(c); }
};

// The rows run in order on one device, so a row that sets a value is followed by one that reads
// it. Limits are tried on both sides: CUR takes 2000 and refuses 2001, and the variables end at
// V49. The two blanks at the end of the ID reply belong to it.
TEST_F(GbFixture, AnswersIdentityAndSettings) {
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"ID", "ZRN-GB-A-USB  "},
        {"DN", "GBQ07"},
        {"VER", "V316"},
        {"HSPD", "1000"},
        {"LSPD", "300"},
        {"ACC", "300"},
        {"POL=127", "OK"},
        {"POL", "127"},
        {"POL=128", "?POL=128"},
        {"SLOAD=3", "OK"},
        {"SLOAD", "3"},
        {"DL=1", "OK"},
        {"DL", "1"},
        {"CUR=2000", "OK"},
        {"CUR=2001", "?CUR=2001"},
        {"ACR=99", "?ACR=99"},
        {"ICN=100", "OK"},
        {"ICN=0", "?ICN=0"},
        {"DOBOOT=3", "OK"},
        {"EOBOOT=1", "OK"},
        {"LCA=40", "OK"},
        {"HCA", "0"},
        {"V0", "0"},
        {"V49=-12", "OK"},
        {"V49", "-12"},
        {"V50", "?V50"},
        {"SASTAT0", "0"},
        {"SPC1", "0"},
        {"PS", "0"},
        {"FOO", "?FOO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

// The product string is built from the current name, so a rename shows in it at once, until
// setProductString replaces it. A name must start with GBQ.
TEST_F(GbFixture, NewNameChangesTheProductString) {
    EXPECT_EQ(gb.usbProductString(), "ZRN-GB GBQ07");
    EXPECT_EQ(ask("DN=GBQ12"), "OK");
    EXPECT_EQ(ask("DN"), "GBQ12");
    EXPECT_EQ(gb.usbProductString(), "ZRN-GB GBQ12");
    EXPECT_EQ(ask("DN=HVQ12"), "?DN=HVQ12");
    gb.setProductString("OTHER");
    EXPECT_EQ(gb.usbProductString(), "OTHER");
}

// The pairs straddle the version that brings a command in, such as 108 and 109 for DOBOOT. At 111
// the forms SR and SASTAT without a thread number work, while SR1 and SASTAT1 are still refused.
TEST_F(GbFixture, OlderFirmwareRejectsWhatItLacks) {
    struct Case {
        int firmware;
        const char* command;
        bool answered;
    } cases[] = {
        {108, "DOBOOT", false}, {109, "DOBOOT", true}, {109, "EOBOOT", false},  {110, "EOBOOT", true},
        {111, "LCA", false},    {112, "LCA", true},    {111, "HL+", false},     {112, "HL+", true},
        {111, "L-", false},     {111, "LSPD", true},   {112, "HCA", false},     {113, "HCA", true},
        {111, "SR1=1", false},  {111, "SR=0", true},   {111, "SASTAT1", false}, {111, "SASTAT", true},
        {111, "SPC0", false},   {112, "SPC0", true},   {299, "PS", false},      {300, "PS", true},
    };
    for (const auto& c : cases) {
        gb.setFirmware(c.firmware);
        std::string reply = ask(c.command);
        // Refused means the whole command comes back after a question mark, so any value counts as
        // answered.
        EXPECT_EQ(reply != "?" + std::string(c.command), c.answered) << c.firmware << " " << c.command;
    }
}

// DO reads the outputs as a bit mask: output 1 counts 1 and output 2 counts 2, so both on give 3.
TEST_F(GbFixture, OutputsOneByOne) {
    EXPECT_EQ(ask("DO1"), "0");
    EXPECT_EQ(ask("DO2=1"), "OK");
    EXPECT_EQ(ask("DO"), "2");
    EXPECT_EQ(ask("DO2"), "1");
    EXPECT_EQ(ask("DO1=1"), "OK");
    EXPECT_EQ(ask("DO"), "3");
    EXPECT_EQ(ask("DO3"), "?DO3");
}

// CCR follows the motion: the 200 of ACR at rest, the 800 of CUR while moving, then 200 again.
TEST_F(GbFixture, MovesAndReportsStatusAndCurrent) {
    ASSERT_EQ(ask("CUR=800"), "OK");
    ASSERT_EQ(ask("ACR=200"), "OK");
    ASSERT_EQ(ask("ICN=10"), "OK");
    clock->advance(1000);
    EXPECT_EQ(ask("CCR"), "200") << "idle";
    ASSERT_EQ(ask("X500"), "OK");
    clock->advance(5);
    EXPECT_NE(std::stoll(ask("MST")) & 7, 0) << "moving";
    EXPECT_EQ(ask("CCR"), "800");
    clock->advance(5000);
    EXPECT_EQ(ask("PX"), "500");
    EXPECT_EQ(ask("MST"), "0");
    EXPECT_EQ(ask("CCR"), "200") << "idle again";
}

// Lines are numbered from 0, so 1274 is the last of 1275. The status of a thread follows its SR
// command, 1, 2 or 0, and thread 0 stays at 0 while thread 1 is driven.
TEST_F(GbFixture, ThreadsRunTheStoreOf1275Lines) {
    EXPECT_EQ(ask("SA1274=123456"), "OK");
    EXPECT_EQ(ask("SA1275=123456"), "?SA1275=123456");
    EXPECT_EQ(ask("SA1274"), "123456");
    for (const char* line : {"SA1271=PS1", "SA1272=DD10000", "SA1273=XX"})
        ASSERT_EQ(ask(line), "OK");
    EXPECT_EQ(ask("SR1=1"), "OK");
    clock->advance(100);
    EXPECT_EQ(ask("SASTAT1"), "1");
    EXPECT_EQ(ask("SR1=2"), "OK");
    EXPECT_EQ(ask("SASTAT1"), "2");
    EXPECT_EQ(ask("SASTAT0"), "0");
    EXPECT_EQ(ask("SR1=0"), "OK");
    EXPECT_EQ(ask("SASTAT1"), "0");
}

}  // namespace
