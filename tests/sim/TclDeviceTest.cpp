// The ZRN-TC-L model: its identity and settings, three outputs, threads and variables in the console's
// query forms, the paged program store and the auto-response lines on the serial line.
#include <gtest/gtest.h>

#include "sim/Bus.h"
#include "sim/TclDevice.h"

namespace {

struct TclFixture : ::testing::Test {
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::TclDevice> tcl = std::make_shared<sim::TclDevice>(clock, "05", 38400);
    std::string ask(const std::string& c) { return tcl->command(c); }
};

TEST_F(TclFixture, AnswersInTheFormsTheConsoleReads) {
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"ID", "Torqwell-TC"},
        {"DN", "TCQ05"},
        {"DN=TCQ07", "OK"},
        {"DN", "TCQ07"},
        {"DN=HVQ07", "?DN=HVQ07"},
        {"VER", "V339"},
        {"DB", "3"},
        {"CM", "1"},
        {"CM=0", "OK"},
        {"CM", "0"},
        {"AR", "0"},
        {"AR=2", "?AR=2"},
        {"EDO=1", "OK"},
        {"EDO", "1"},
        {"CURR=800", "OK"},
        {"CURI", "500"},
        {"CUR", "500"},  // idle current at rest
        {"CURT=250", "OK"},
        {"CURT", "250"},
        {"SLM=4", "OK"},
        {"SLM", "4"},
        {"LCA", "300"},
        {"HCA", "300"},
        {"POL=4098", "OK"},
        {"POL", "4098"},
        {"SLOAD= 3", "OK"},
        {"SLOAD", "3"},
        {"IERR= 1", "OK"},
        {"IERR", "1"},
        {"TOC=100", "OK"},
        {"EOBOOT=1", "OK"},
        {"DOBOOT=3", "OK"},
        {"SLR=1.5", "OK"},
        {"STORE", "OK"},
        {"FOO", "?FOO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

TEST_F(TclFixture, ThreeOutputsEachReadAndSetAlone) {
    EXPECT_EQ(ask("DO3=1"), "OK");
    EXPECT_EQ(ask("DO2=1"), "OK");
    EXPECT_EQ(ask("DO"), "6");
    EXPECT_EQ(ask("DO1"), "0");
    EXPECT_EQ(ask("DO2"), "1");
    EXPECT_EQ(ask("DO3"), "1");
    EXPECT_EQ(ask("DO2=0"), "OK");
    EXPECT_EQ(ask("DO"), "4");
    EXPECT_EQ(ask("DO4=1"), "?DO4=1");
}

TEST_F(TclFixture, ThreadsAndVariablesInTheWindowsQueryForms) {
    EXPECT_EQ(ask("V 0"), "0");
    EXPECT_EQ(ask("V99=-12"), "OK");
    EXPECT_EQ(ask("V 99"), "-12");
    EXPECT_EQ(tcl->variable(99), -12);
    EXPECT_EQ(ask("V 100"), "?V 100");
    EXPECT_EQ(ask("SASTAT 1"), "0");
    EXPECT_EQ(ask("SR1=1"), "OK");
    EXPECT_EQ(ask("SASTAT 1"), "4");  // nothing stored: the thread errs
    EXPECT_EQ(ask("SPC 0"), "0");
    EXPECT_EQ(ask("SASTAT 2"), "?SASTAT 2");
}

TEST_F(TclFixture, StoreTakesPagesOf85UpTo1275Lines) {
    EXPECT_EQ(ask("SA0=PS0"), "OK");
    EXPECT_EQ(ask("SA1=&12$30"), "OK");
    EXPECT_EQ(ask("SA2=XX"), "OK");
    EXPECT_EQ(ask("SA1"), "");  // its page is not complete yet
    for (int n = 3; n < 85; ++n)
        ask("SA" + std::to_string(n) + "=");
    EXPECT_EQ(ask("SA1"), "&12$30");
    EXPECT_EQ(ask("SA1274="), "OK");
    EXPECT_EQ(ask("SA1275="), "?SA1275=");
    EXPECT_EQ(tcl->storedLines().size(), 3u);
    EXPECT_EQ(ask("SR=1"), "OK");
    EXPECT_EQ(ask("SASTAT 0"), "1");
    clock->advance(100);
    EXPECT_EQ(ask("SASTAT 0"), "0") << "ended";
    EXPECT_EQ(ask("DEC"), "30") << "the stored line ran";
}

// The auto-response lines go out on the line in front of the next reply, each ended by CR.
TEST_F(TclFixture, AutoResponseLinesPrecedeTheNextReply) {
    sim::Bus bus(clock);
    bus.add(tcl);
    auto send = [&](const std::string& c) { return bus.exchange("@05" + c + "\r", 38400, "COM3").bytes; };
    EXPECT_EQ(send("X20"), "OK\r");  // AR off: a move ends silently
    clock->advance(2000);
    EXPECT_EQ(send("PX"), "20\r");
    EXPECT_EQ(send("AR=1"), "OK\r");
    send("X500");
    clock->advance(3000);
    EXPECT_EQ(send("EX"), "$05P500\r500\r");
    EXPECT_EQ(send("EX"), "500\r");
    send("J+");
    clock->advance(200);
    send("STOP");
    clock->advance(3000);
    EXPECT_EQ(send("MM"), "$05STOP\r0\r");
    EXPECT_EQ(send("RT=1"), "#05OK\r");
    send("J-");
    const std::string position = tcl->command("PX");
    EXPECT_EQ(send("ABORT"), "$05P" + position + "\r#05OK\r");  // the motion ends within the command
    EXPECT_EQ(send("DI"), "#050\r");  // no input active
}

}  // namespace
