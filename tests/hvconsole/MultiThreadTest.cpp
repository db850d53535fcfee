// The thread window against the simulated device: the tick's order and decoding, the thread
// commands, the port it opens and closes.
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "hvconsole/MultiThread.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/ChildWindowFixture.h"
#include "tests/support/ChildPollFaults.h"

namespace mv = modVeltrunic;
using hvtest::silence;

namespace {

class MultiThreadTest : public hvtest::ChildWindowTest {
  protected:
    MultiThreadTest() {
        // programs 0 and 1 that wait, so either thread can run
        for (const char* line : {"SA0=PS0", "SA1=DD100000", "SA2=XX", "SA3=PS1", "SA4=DD100000", "SA5=XX"})
            hv->command(line);
        openSerial();
        hvLink.state.ClosePort();  // as the launcher hands the port over
        w.ComStatus = hvLink.state.Open();
        w.ComAddress = hvLink.state.DeviceAddress;
        w.ComPortNumber = hvLink.state.SerialPortNumber;
        w.Baudrate = hvLink.state.SerialBaud;
    }
    // Loads the window as showing it does, with its timer held so the test drives the ticks.
    void load() {
        w.Form_Load();
        w.Timer1->stop();
        clearFrames();
    }
    std::string status(int i) const { return platform::fromQString(w.ProgStatus[i]->text()); }
    std::string index(int i) const { return platform::fromQString(w.ProgIndex[i]->text()); }

    MultiThread w{modVeltrunic::Link(hvLink)};
};

TEST_F(MultiThreadTest, LoadOpensThePortAndSelectsProgram0) {
    EXPECT_FALSE(port.PortOpen());
    w.Form_Load();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.Settings(), "9600,N,8,1");
    EXPECT_EQ(port.CommPort(), 1);
    EXPECT_TRUE(w.ProgSel0->isChecked());
    EXPECT_EQ(w.Timer1->interval(), 1);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.windowTitle(), "Multi-Thread Control");
}

TEST_F(MultiThreadTest, TickReadsBothThreadsInOrder) {
    load();
    hv->command("SR1=1");
    w.Timer1_Timer();
    EXPECT_EQ(frames(), (std::vector<std::string>{"@01SASTAT0\r", "@01SPC0\r", "@01SASTAT1\r", "@01SPC1\r"}));
    EXPECT_EQ(status(0), "Idle");
    EXPECT_EQ(status(1), "Running");
}

TEST_F(MultiThreadTest, ProgramStateCodes) {
    load();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "Idle"},   {"1", "Running"},       {"2", "Paused"}, {"4", "Errored"},
        {"3", "before"}, {"?SASTAT1", "before"}, {"", "before"},
    };
    for (const auto& [reply, shown] : cases) {
        SCOPED_TRACE(reply);
        w.ProgStatus[1]->setText("before");
        hv->faults().add(
            {reply.empty() ? sim::FaultKind::EmptyReply : sim::FaultKind::Garbage, "SASTAT1", 1, 0, reply});
        w.Timer1_Timer();
        EXPECT_EQ(status(1), shown);
    }
}

TEST_F(MultiThreadTest, IndexShowsTheReplyAsReceived) {
    load();
    hv->faults().add({sim::FaultKind::Garbage, "SPC0", 1, 0, " 17"});
    w.Timer1_Timer();
    EXPECT_EQ(index(0), " 17");
    EXPECT_EQ(index(1), "0");
}

TEST_F(MultiThreadTest, ButtonsActOnTheSelectedThread) {
    load();
    struct Case {
        void (MultiThread::*click)();
        bool program1;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {&MultiThread::RunProg_Click, false, {"@01SR0=1\r"}},
        {&MultiThread::RunProg_Click, true, {"@01SR1=1\r"}},
        {&MultiThread::PauseProg_Click, true, {"@01SR1=2\r"}},
        {&MultiThread::ContProg_Click, false, {"@01SR0=3\r"}},
        {&MultiThread::StopProg_Click, false, {"@01SR0=0\r", "@01ABORT\r"}},
        {&MultiThread::StopProg_Click, true, {"@01SR1=0\r", "@01ABORT\r"}},
    };
    for (const auto& c : cases) {
        (c.program1 ? w.ProgSel1 : w.ProgSel0)->setChecked(true);
        clearFrames();
        sleeps.clear();
        (w.*c.click)();
        EXPECT_EQ(frames(), c.sent);
        EXPECT_GE(sleeps.totalMs(), 1000);  // every "SR" command waits a second for the device
    }
}

TEST_F(MultiThreadTest, RunStartsTheThreadTheTickThenShows) {
    load();
    w.ProgSel1->setChecked(true);
    w.RunProg_Click();
    w.Timer1_Timer();
    EXPECT_EQ(status(1), "Running");
    w.PauseProg_Click();
    w.Timer1_Timer();
    EXPECT_EQ(status(1), "Paused");
    w.StopProg_Click();
    w.Timer1_Timer();
    EXPECT_EQ(status(1), "Idle");
}

TEST_F(MultiThreadTest, FailedStopSkipsAbortWithOneMessage) {
    load();
    hv->faults().add(silence("SR0=0"));
    ui->expectMessage("No Reply to Command: SR0=0");  // one message per lost link
    w.StopProg_Click();
    EXPECT_EQ(frames(), std::vector<std::string>{"@01SR0=0\r"});
}

// The device is identified again at once and the other queries go on; the failed one waits its second.
TEST_F(MultiThreadTest, ASilentQueryGivesOneMessageAndTheOthersGoOn) {
    load();
    hv->faults().add(silence("SPC0"));
    ui->expectMessage("No Reply to Command: SPC0");  // one message per lost link
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(frames(), (std::vector<std::string>{"@01SASTAT0\r", "@01SPC0\r", "@01DN\r", "@01SASTAT1\r",
                                                  "@01SPC1\r", "@01SASTAT0\r", "@01SASTAT1\r", "@01SPC1\r"}));
}

TEST_F(MultiThreadTest, LostUsbLinkGivesOneMessage) {
    openUsb();
    load();
    hv->faults().add({sim::FaultKind::UsbEmptyReply, "SPC0", 1, 0, ""});
    ui->expectMessage("Error communication.");  // one message per lost link
    for (int tick = 0; tick < 2; ++tick)
        w.Timer1_Timer();
    EXPECT_EQ(frames(), (std::vector<std::string>{"SASTAT0", "SPC0", "DN", "SASTAT1", "SPC1"}));
}

TEST_F(MultiThreadTest, TickDuringAMessageReturnsAtOnce) {
    load();
    hv->faults().add(silence("SASTAT0", 1));
    ui->expectMessage(::testing::Truly([&](const std::string& text) {
        w.Timer1_Timer();
        return text == "No Reply to Command: SASTAT0";
    }));  // one message per lost link
    w.Timer1_Timer();
    EXPECT_EQ(frames(), std::vector<std::string>{"@01SASTAT0\r"});
}

TEST_F(MultiThreadTest, ClosingClosesThePortEitherWay) {
    for (bool titleBar : {false, true}) {
        MultiThread t{modVeltrunic::Link(hvLink)};
        t.ComStatus = true;
        t.ComPortNumber = 1;
        t.Baudrate = "9600";
        t.show();  // the load runs when the window is shown
        ASSERT_TRUE(port.PortOpen());
        if (titleBar)
            t.close();
        else
            t.Command1_Click();
        EXPECT_FALSE(port.PortOpen());
        EXPECT_FALSE(t.Timer1->isActive());
    }
}

TEST_F(MultiThreadTest, WithoutAUsableLinkTheLoadOpensNothing) {
    w.ComStatus = false;
    w.Form_Load();
    EXPECT_FALSE(port.PortOpen());
}

// One thread query answered with a fault while the others answer, over RS-485 and over USB, where a
// probe of the lost link waits briefly for each reply.
class MultiThreadPoll : public MultiThreadTest,
                        public ::testing::WithParamInterface<hvtest::ChildPollCase> {};

TEST_P(MultiThreadPoll, OneFaultyQuery) {
    const auto& [usb, fault] = GetParam();
    if (usb)
        openUsb();
    auto window = testsupport::ThreadsWindow(w);
    w.Timer1->stop();
    if (usb)
        probeBriefly(window);
    auto device = testsupport::ThreadsDevice(hv, [this] { return commands(); });
    device.faulty = "SPC0";
    testsupport::RunOneFaultyQuery(*ui, fault, window, device);
}

INSTANTIATE_TEST_SUITE_P(Faults, MultiThreadPoll, hvtest::kChildPollCases, hvtest::ChildPollCaseName);

}  // namespace
