// The serial port routines on a link state, against a port wired to a simulated bus.
#include <gtest/gtest.h>

#include "common/link/LinkState.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Printable.h"

namespace {

class PortRoutines : public ::testing::Test {
  protected:
    PortRoutines() {
        link.Linked();
        link.SetLinkType(commLink::kLinkSerial);
        link.SerialBaud = "19200";
        link.SerialPortNumber = 4;
        link.SerialPort = &port;
    }
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    sim::InProcessSerial wire{bus, 4};
    platform::SerialControl port;
    commLink::LinkState link;
};

TEST_F(PortRoutines, ConfigurePortSetsThePortUpAndOpensIt) {
    port.setDTREnable(true);
    link.ConfigurePort();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "19200,N,8,1");
    EXPECT_EQ(port.CommPort(), 4);
    EXPECT_FALSE(port.DTREnable());
    EXPECT_EQ(port.RThreshold, 1);
    EXPECT_EQ(port.InputLen, 1);
}

TEST_F(PortRoutines, ConfigurePortOfAMissingPortFails) {
    link.SerialPortNumber = 5;
    EXPECT_THROW(link.ConfigurePort(), platform::ControlError);
}

TEST_F(PortRoutines, OpenAndCloseHandThePortBackAndForth) {
    link.ConfigurePort();
    link.ClosePort();
    EXPECT_FALSE(wire.isOpen(4));
    link.ClosePort();  // already closed: nothing
    link.OpenPort();
    EXPECT_TRUE(wire.isOpen(4));
    EXPECT_NO_THROW(link.OpenPort());  // already open: stays open
    EXPECT_EQ(wire.openCount(4), 2);
}

struct IdleCase {
    bool linkOpen;
    int linkType;
};
void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << (c.linkOpen ? "open" : "closed") << ", link type " << c.linkType;
}

class PortRoutinesIdle : public PortRoutines, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(PortRoutinesIdle, DoNothingUnlessTheSerialLinkIsUsable) {
    link.ConfigurePort();
    if (!GetParam().linkOpen)
        link.Unlinked();
    link.SetLinkType(GetParam().linkType);
    link.ClosePort();
    EXPECT_TRUE(port.PortOpen());
    port.setPortOpen(false);
    link.OpenPort();
    EXPECT_FALSE(port.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(States, PortRoutinesIdle,
                         ::testing::Values(IdleCase{false, commLink::kLinkSerial},
                                           IdleCase{true, commLink::kLinkUsb}));

// A port that fails at run time is closed and stays closed: reopening is quiet and at most once a
// second, and the link stays unusable until the caller has identified the device again.
TEST_F(PortRoutines, ALostPortIsClosedAndReopenedQuietlyAtMostOnceASecond) {
    testsupport::ScriptedUiScope ui;  // any message fails the test
    testsupport::FakeClock waits;
    link.ConfigurePort();
    wire.vanish(4);
    link.PortLost();
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(link.ReopenFailedPort()) << "within the second of the loss";
    platform::Sleep(1000);
    EXPECT_FALSE(link.ReopenFailedPort()) << "the port is still gone";
    EXPECT_FALSE(port.PortOpen());
    wire.restore(4);
    EXPECT_FALSE(link.ReopenFailedPort()) << "the last try was less than a second ago";
    platform::Sleep(1000);
    EXPECT_TRUE(link.ReopenFailedPort());
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "19200,N,8,1");
    EXPECT_FALSE(link.Open()) << "usable only once the device is identified again";
    EXPECT_TRUE(link.ReopenFailedPort()) << "a port that has not failed is left as it is";
    EXPECT_EQ(wire.openCount(4), 2);
}

TEST(LostLinkMessage, OneMessageUntilAFullPollCycleIsAnswered) {
    testsupport::ScriptedUiScope ui;
    ui->expectMessage("No Reply to Command: PX").expectMessage("No Reply to Command: VER");
    commLink::LinkState link;
    EXPECT_TRUE(link.ReportLost("No Reply to Command: PX"));
    EXPECT_FALSE(link.ReportLost("Communication Error! gone"));
    // Three ticks of a four-tick cycle answered, then the query fails again: still the same loss.
    for (int i = 0; i < 3; ++i)
        link.PollTickAnswered(4);
    EXPECT_FALSE(link.ReportLost("No Reply to Command: PX"));
    for (int i = 0; i < 3; ++i)
        link.PollTickAnswered(4);
    EXPECT_FALSE(link.ReportLost("No Reply to Command: PX")) << "the count starts again";
    for (int i = 0; i < 4; ++i)
        link.PollTickAnswered(4);
    EXPECT_TRUE(link.ReportLost("No Reply to Command: VER"));
}

TEST(LostLinkMessage, TheFailedCommandAnsweredAgainEndsTheLossOtherAnswersDoNot) {
    testsupport::ScriptedUiScope ui;
    ui->expectMessage("No Reply to Command: SLA").expectMessage("No Reply to Command: SLA");
    commLink::LinkState link;
    EXPECT_TRUE(link.ReportLost("No Reply to Command: SLA", "SLA"));
    link.CommandAnswered("DN");  // identified again
    link.CommandAnswered("PX");
    EXPECT_FALSE(link.ReportLost("No Reply to Command: SLA", "SLA"));
    link.CommandAnswered("SLA");
    EXPECT_TRUE(link.ReportLost("No Reply to Command: SLA", "SLA"));
}

TEST(LostLinkMessage, AFailedPollProbesOnceASecond) {
    testsupport::FakeClock waits;
    commLink::LinkState link;
    EXPECT_TRUE(link.ProbeDue()) << "nothing failed";
    link.PollFailed();
    EXPECT_FALSE(link.ProbeDue());
    platform::Sleep(900);
    EXPECT_FALSE(link.ProbeDue());
    platform::Sleep(100);
    EXPECT_TRUE(link.ProbeDue());
    EXPECT_FALSE(link.ProbeDue()) << "the probe's second counts from its start";
    platform::Sleep(1000);
    EXPECT_TRUE(link.ProbeDue());
    link.PollTickAnswered(4);
    EXPECT_TRUE(link.ProbeDue()) << "an answered tick: the poll runs at its own rate";
}

TEST(LostLinkMessage, NoBoxWhileAnotherMessageIsOpen) {
    testsupport::ScriptedUiScope ui;
    commLink::LinkState link;
    bool shownInside = true;
    // A question is open (a child window's "Save changes?"), and a poll fails behind it.
    struct Inner : platform::UiBackend {
        commLink::LinkState* link;
        bool* shown;
        void message(const std::string& text, const std::string&) override { ADD_FAILURE() << text; }
        bool askYesNo(const std::string&, const std::string&) override {
            *shown = link->ReportLost("No Response!");
            return true;
        }
        platform::FileChoice showOpen(const platform::FileDialogSetup&) override { return {}; }
        platform::FileChoice showSave(const platform::FileDialogSetup&) override { return {}; }
        int showModal(QDialog&) override { return 0; }
    };
    auto inner = std::make_shared<Inner>();
    inner->link = &link;
    inner->shown = &shownInside;
    platform::setUiBackend(inner);
    platform::AskYesNo("Save changes?", "Editor");
    platform::setUiBackend(nullptr);
    EXPECT_FALSE(shownInside);
    EXPECT_TRUE(link.LossReported()) << "the loss counts as reported: no box follows the question";
    EXPECT_FALSE(platform::MessageOpen());
}

}  // namespace
