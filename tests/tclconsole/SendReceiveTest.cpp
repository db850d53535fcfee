// The main window's exchange: waits, the empty-read limit, the "#" prefix, the auto-response filter, the
// single resend, the failure display and what is left on the line for the next exchange.
#include "tests/tclconsole/TclRig.h"

namespace {

using sim::FaultKind;
using tclrig::MakeFault;

struct SendReceiveRig : tclrig::Fixture {
    platform::SerialControl port;
    modTcl::MainLink line;
    int failures = 0;
    SendReceiveRig() {
        line.state.SetLinkType(commLink::kLinkSerial);
        line.state.SerialPort = &port;
        line.state.Linked();
        line.state.ConfigurePort();
        clearLog();
    }
    std::string send(const std::string& command, bool autoResponse = false) {
        return modTcl::SendReceive(line, command, autoResponse, [this] { ++failures; });
    }
    int emptyReads() const { return static_cast<int>(std::count(waits.begin(), waits.end(), 1)); }
    std::vector<int> longWaits() const {
        std::vector<int> out;
        std::copy_if(waits.begin(), waits.end(), std::back_inserter(out), [](int w) { return w != 1; });
        return out;
    }
};

TEST_F(SendReceiveRig, WaitsBeforeReading) {
    struct Case {
        const char* command;
        std::vector<int> waits;
    } cases[] = {
        {"STORE", {200}},  {"DN=TCQ01", {200}},  {"ZH+", {200}},    {"Z-", {200}}, {"SR=1", {1000}},
        {"SR0=0", {1000}}, {"ZSR", {200, 1000}}, {"HSPD=1000", {}}, {"store", {}}, {"STORE2", {}},
    };
    for (const Case& c : cases) {
        waits.clear();
        send(c.command);
        EXPECT_EQ(longWaits(), c.waits) << c.command;
    }
    EXPECT_EQ(frames()[0], "@01STORE\r");
}

TEST_F(SendReceiveRig, PrefixIsStrippedAndControlCharactersNeverReachTheFrame) {
    tcl->setReplyPrefix(true);
    EXPECT_EQ(send("HSPD"), "1000");
    EXPECT_EQ(send("ID\r\n"), "Torqwell-TC");
    EXPECT_EQ(frames().back(), "@01ID\r");
}

TEST_F(SendReceiveRig, TheAutoResponseFilter) {
    struct Case {
        const char* line;  // what the device sends for "PX", CRs included
        bool autoResponse;
        const char* reply;
    } cases[] = {
        {"12P34", true, "12P34"},          // no "$": whole
        {"$1P1000", true, "1000"},         // after the first "P"
        {"$01P1000", false, "$01P1000"},   // filter off
        {"$01P1000\r5000", true, "5000"},  // the device's line at a motion's end is dropped
        {"$01P-20\r5000", true, "5000"},   {"$01STOP\r77", true, "77"},  // the device's line after a STOP too
        {"$01STOP\r#0142", true, "42"},     // the reply after it is read as any reply
        {"$1STOP\r77", true, "77"},         // only "P" last: the next line is appended
        {"$01STOP\r77", false, "$01STOP"},  // filter off: the first line
    };
    for (const Case& c : cases) {
        tcl->faults().clear();
        tcl->faults().add(MakeFault(FaultKind::Garbage, "PX", c.line, 1));
        EXPECT_EQ(send("PX", c.autoResponse), c.reply) << c.line;
        if (!c.autoResponse && std::string(c.line).find('\r') != std::string::npos) {
            EXPECT_EQ(send("EX"), "0");  // the rest of the line is discarded before the next frame
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(SendReceiveRig, HundredEmptyReadsAreStillAWait) {
    sim::Fault late = MakeFault(FaultKind::Delay, "PX", {}, 1);
    late.delayMs = 100;
    tcl->faults().add(late);
    EXPECT_EQ(send("PX"), "0");  // the position: 0
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(line.state.Open());
    waits.clear();
    late.delayMs = 101;
    tcl->faults().add(late);
    EXPECT_EQ(send("PX"), "0");  // the failure's "0"
    EXPECT_EQ(emptyReads(), 101);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(line.state.Open());
}

// A reply that comes after its time-out is read and dropped before the next frame goes out, also when
// the device answers it while that frame is on its way.
TEST_F(SendReceiveRig, ALateReplyIsNeverTheNextCommandsReply) {
    sim::Fault late = MakeFault(FaultKind::Delay, "PX", {}, 1);
    late.delayMs = 150;
    tcl->faults().add(late);
    tcl->faults().add(MakeFault(FaultKind::Garbage, "PX", "777", 1));
    EXPECT_EQ(send("PX"), "0");  // the failure's "0"
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(send("HSPD"), "1000");
    EXPECT_EQ(send("LSPD"), "300");
    EXPECT_EQ(commands(), (std::vector<std::string>{"PX", "HSPD", "LSPD"}));
}

TEST_F(SendReceiveRig, ASilentDeviceGetsOneResendOnlyWithAutoResponseOn) {
    tcl->faults().add(MakeFault(FaultKind::Silence, "ID"));
    EXPECT_EQ(send("ID", true), "0");
    EXPECT_EQ(commands(), (std::vector<std::string>{"ID", "ID"}));
    EXPECT_EQ(failures, 1);
    clearLog();
    EXPECT_EQ(send("ID", false), "0");  // sent also with the link marked unusable
    EXPECT_EQ(commands(), (std::vector<std::string>{"ID"}));
    tcl->faults().clear();
    tcl->faults().add(MakeFault(FaultKind::Silence, "VER", {}, 1));
    clearLog();
    EXPECT_EQ(send("VER", true), "V339");  // the resend is answered
    EXPECT_EQ(commands(), (std::vector<std::string>{"VER", "VER"}));
}

TEST_F(SendReceiveRig, APortFailureSaysSoAndTheProgramGoesOn) {
    vanish();
    ui->expectMessage(::testing::StartsWith("Communication Error! "));
    EXPECT_EQ(send("PX"), "0");
    EXPECT_FALSE(line.state.Open());
    EXPECT_EQ(failures, 1);
}

TEST_F(SendReceiveRig, OpenPortOpensOnlyAUsableClosedSerialLink) {
    line.state.ClosePort();
    EXPECT_FALSE(portOpen());
    line.state.ExchangeFailed();
    modTcl::OpenPort(line.state);
    EXPECT_FALSE(portOpen());
    line.state.Linked();
    modTcl::OpenPort(line.state);
    EXPECT_TRUE(portOpen());
    modTcl::OpenPort(line.state);  // already open: nothing
    EXPECT_TRUE(portOpen());
}

}  // namespace
