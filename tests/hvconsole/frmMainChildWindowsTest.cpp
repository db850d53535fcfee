// The main window's command line, child-window launchers and program buttons against the simulated
// device: the port handed to each child window and back, however the child is closed.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/windows/TerminalWindow.h"
#include "hvconsole/MultiThread.h"
#include "hvconsole/TerminalForm.h"
#include "hvconsole/frmMain.h"
#include "platform/WidgetText.h"
#include "tests/hvconsole/ChildWindowFixture.h"
#include "tests/support/Printable.h"

namespace mv = modVeltrunic;
using hvtest::silence;

namespace {

class MainWindowTest : public hvtest::ChildWindowTest {
  protected:
    // The main window loaded over the serial link, as the start window shows it.
    void loadSerial(int firmware = 226) {
        hv->setFirmware(firmware);
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        hvLink.state.SerialPortNumber = 1;
        hvLink.state.SerialBaud = "9600";
        hvLink.state.DeviceAddress = "01";
        load();
    }
    void load() {
        main = std::make_unique<frmMain>(hvLink);
        main->Form_Load();
        ASSERT_TRUE(hvLink.state.Open());
        clearFrames();
    }
    void click(QPushButton* button) {
        clearFrames();
        button->click();
    }
    bool mainPortOpen() const { return main->MSComm1.PortOpen(); }
    std::string text(QLineEdit* box) const { return platform::fromQString(box->text()); }
    // The main window polls again: its next tick reaches the device.
    void expectPollingResumed() {
        EXPECT_FALSE(main->PausePolling);
        clearFrames();
        main->Timer1_Timer();
        EXPECT_FALSE(frames().empty());
    }

    std::unique_ptr<frmMain> main;
};

TEST_F(MainWindowTest, CommandLineShowsTheReplyAndKeepsTheCommand) {
    loadSerial();
    main->SendText->setText("VER");
    click(main->Send);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01VER\r"});
    EXPECT_EQ(text(main->ReplyText), "V226");
    EXPECT_EQ(text(main->SendText), "VER");

    // An error reply of the device is shown like any other.
    hv->faults().add({sim::FaultKind::ErrorReply, "PX", 1, 0, ""});
    main->SendText->setText("PX");
    click(main->Send);
    EXPECT_EQ(text(main->ReplyText), "?PX");
    EXPECT_TRUE(hvLink.state.Open());

    // Enter sends it again.
    main->SendText->setText("VER");
    clearFrames();
    QTest::keyClick(main->SendText, Qt::Key_Return);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01VER\r"});
}

TEST_F(MainWindowTest, EmptyCommandLineSendsTheBareFrame) {
    loadSerial();
    QTest::keyClick(main->SendText, Qt::Key_Return);
    EXPECT_EQ(frames(), std::vector<std::string>{"@01\r"});
}

TEST_F(MainWindowTest, FailedCommandLineMarksTheLinkUnusable) {
    loadSerial();
    main->ReplyText->setText("before");
    hv->faults().add(silence("PX"));
    ui->expectMessage("No Reply to Command: PX");  // one message per lost link
    main->SendText->setText("PX");
    click(main->Send);
    EXPECT_FALSE(hvLink.state.Open());
    EXPECT_EQ(text(main->ReplyText), "before");
}

// Each child window, closed by its own button or by the title bar.
struct Launch {
    const char* name;
    std::function<QPushButton*(frmMain&)> launcher;
    const char* closeButton;  // objectName of the child's close button
    bool childTakesThePort;   // the child opens the serial port for itself
};
void PrintTo(const Launch& launch, std::ostream* os) {
    *os << launch.name;
}

class PortHandOver : public MainWindowTest, public ::testing::WithParamInterface<std::tuple<Launch, bool>> {};

TEST_P(PortHandOver, PortGoesToTheChildAndBack) {
    const auto& [launch, titleBar] = GetParam();
    loadSerial();
    main->Timer1_Timer();  // the status boxes show an idle device
    const int opensBefore = portOpenCount(1);
    bool inside = false;
    ui->onModal([&](QDialog& child) {
        inside = true;
        EXPECT_TRUE(main->PausePolling);
        EXPECT_EQ(main->MSComm1.PortOpen(), launch.childTakesThePort);
        // The main window's ticks send nothing while the child is open.
        clearFrames();
        main->Timer1_Timer();
        EXPECT_TRUE(frames().empty());
        if (!titleBar)
            child.findChild<QPushButton*>(launch.closeButton)->click();
    });
    launch.launcher(*main)->click();
    EXPECT_TRUE(inside);
    EXPECT_TRUE(mainPortOpen());
    EXPECT_GT(portOpenCount(1), opensBefore);
    EXPECT_EQ(hvLink.state.DeviceAddress, "01");
    EXPECT_TRUE(hvLink.state.Open());
    expectPollingResumed();
}

const Launch kLaunches[] = {
    {"Variables", [](frmMain& m) { return m.Command22; }, "Close", true},
    {"Terminal", [](frmMain& m) { return m.ManualTerminal; }, "Close", true},
    {"Threads", [](frmMain& m) { return m.Command23; }, "Command1", true},
    {"Setup", [](frmMain& m) { return m.SetupButton; }, "Command3", false},
};

INSTANTIATE_TEST_SUITE_P(ChildWindows, PortHandOver,
                         ::testing::Combine(::testing::ValuesIn(kLaunches), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "TitleBar" : "CloseButton");
                         });

TEST_F(MainWindowTest, TerminalAddressComesBackAfterTheTitleBarClose) {
    auto second = std::make_shared<sim::HvDevice>(clock, "02", 9600);
    bus.add(second);
    loadSerial();
    ui->onModal([&](QDialog& child) {
        auto& terminal = static_cast<TerminalForm&>(child);
        terminal.DeviceID->setText("2");
        terminal.SendText->setText("VER");
        QTest::keyClick(terminal.SendText, Qt::Key_Return);
        EXPECT_EQ(hvLink.state.DeviceAddress, "02");
    });
    click(main->ManualTerminal);
    EXPECT_EQ(frames(), (std::vector<std::string>{"@01DN\r", "@02VER\r"}));
    EXPECT_EQ(hvLink.state.DeviceAddress, "01");
    expectPollingResumed();
}

TEST_F(MainWindowTest, PortThatCannotBeTakenBackMarksTheLinkUnusable) {
    loadSerial();
    ui->onModal([&](QDialog& child) {
        child.findChild<QPushButton*>("Close")->click();
        vanishPort(1);  // the adapter is unplugged while the child window is open
    });
    ui->expectMessage(::testing::StartsWith("Communication Error! "));
    click(main->Command22);
    EXPECT_FALSE(hvLink.state.Open());
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(MainWindowTest, VariablesDoNothingWithoutALink) {
    loadSerial();
    hvLink.state.ExchangeFailed();
    ui->expectMessage("Communication Error! (COM1, address 01)");  // the loss, not said yet
    click(main->Command22);
    click(main->Command22);
    EXPECT_TRUE(ui->modalWindows().empty());
    EXPECT_TRUE(frames().empty());
}

TEST_F(MainWindowTest, TerminalOpensOnAClosedLinkAndSaysSo) {
    loadSerial();
    hvLink.state.ExchangeFailed();
    ui->expectMessage("Communication port not open!");
    ui->onModal();
    click(main->ManualTerminal);
    EXPECT_EQ(ui->modalWindows().size(), 1u);
    EXPECT_TRUE(frames().empty());
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(MainWindowTest, TerminalOverUsbShowsTheDeviceAddressFixed) {
    openUsb();
    load();
    ui->onModal([&](QDialog& child) {
        auto& terminal = static_cast<TerminalForm&>(child);
        EXPECT_EQ(terminal.DeviceID->text(), "01");
        EXPECT_FALSE(terminal.DeviceID->isEnabled());
    });
    click(main->ManualTerminal);
    EXPECT_EQ(frames(), std::vector<std::string>{"DN"});
}

// The terminal on each link the start window opens: over RS-485 each frame carries the address, so the
// box is the user's to change, the echo names it and the console's address comes back at the close;
// over USB the box shows the device's own address, the echo and the frame are the bare command and the
// console's address is never written.
struct TerminalLink {
    const char* name;
    bool usb;
    const char* typedAddress;  // typed into the address box; nullptr: the box is left as it is
    bool boxEnabled;
    std::string transcript;
    std::vector<std::string> sent;
    const char* addressInside;  // the console's address after the command, the window still open
};
void PrintTo(const TerminalLink& c, std::ostream* os) {
    *os << c.name;
}

class TerminalOnEachLink : public MainWindowTest, public ::testing::WithParamInterface<TerminalLink> {};

TEST_P(TerminalOnEachLink, EchoAddressAndPortFollowTheLink) {
    const TerminalLink& c = GetParam();
    if (c.usb) {
        openUsb();
        hvLink.state.DeviceAddress = "07";  // left by an earlier serial choice
        load();
    } else {
        auto second = std::make_shared<sim::HvDevice>(clock, "02", 9600);
        bus.add(second);
        loadSerial();
    }
    const std::string consoleAddress = hvLink.state.DeviceAddress;
    const int opensBefore = portOpenCount(1);
    ui->onModal([&](QDialog& child) {
        auto& terminal = static_cast<TerminalForm&>(child);
        EXPECT_EQ(text(terminal.DeviceID), "01");
        EXPECT_EQ(terminal.DeviceID->isEnabled(), c.boxEnabled);
        // A serial terminal takes the port the main window handed over: it is opened again.
        EXPECT_EQ(main->MSComm1.PortOpen(), !c.usb);
        EXPECT_EQ(portOpenCount(1) - opensBefore, c.usb ? 0 : 1);
        if (c.typedAddress != nullptr)
            terminal.DeviceID->setText(c.typedAddress);
        clearFrames();
        terminal.SendText->setText("DN");
        QTest::keyClick(terminal.SendText, Qt::Key_Return);
        EXPECT_EQ(terminalWindow::PadText(*terminal.Pad), c.transcript);
        EXPECT_EQ(frames(), c.sent);
        EXPECT_EQ(hvLink.state.DeviceAddress, c.addressInside);
        terminal.Close->click();
    });
    click(main->ManualTerminal);
    EXPECT_EQ(ui->modalWindows().size(), 1u);
    EXPECT_EQ(hvLink.state.DeviceAddress, consoleAddress);
    EXPECT_EQ(main->MSComm1.PortOpen(), !c.usb);
    EXPECT_EQ(portOpenCount(1) - opensBefore, c.usb ? 0 : 2) << "handed back to the main window";
    EXPECT_TRUE(hvLink.state.Open());
    if (!c.usb) {
        // The main window's poll goes to its own device again.
        clearFrames();
        main->Timer1_Timer();
        ASSERT_FALSE(frames().empty());
        EXPECT_EQ(frames().front().rfind("@01", 0), 0u) << frames().front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, TerminalOnEachLink,
    ::testing::Values(TerminalLink{"Serial", false, "2", true, ">@02DN\r\n<HVQ02\r\n", {"@02DN\r"}, "02"},
                      TerminalLink{"Usb", true, nullptr, false, "DN\r\n<HVQ01\r\n", {"DN"}, "07"}),
    [](const auto& info) { return std::string(info.param.name); });

// The setup button's idle checks: what each answer sends and whether the chooser opens.
struct SetupCase {
    const char* name;
    const char* progStatus;
    const char* posicheck;
    const char* stat;
    std::vector<std::pair<std::string, bool>> questions;  // asked, in order, with the answer
    std::vector<std::string> sent;
    bool chooserOpens;
};
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << printable::Quoted(c.progStatus) << " " << printable::Quoted(c.posicheck) << " "
        << printable::Quoted(c.stat);
}

class SetupChecks : public MainWindowTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupChecks, AskAndSend) {
    const SetupCase& c = GetParam();
    loadSerial();
    main->ProgStatus->setText(c.progStatus);
    main->PosicheckStatus->setText(c.posicheck);
    main->Stat->setText(c.stat);
    for (const auto& [question, yes] : c.questions)
        ui->expectQuestion(question, yes);
    if (c.chooserOpens)
        ui->onModal();
    click(main->SetupButton);
    EXPECT_EQ(frames(), c.sent);
    EXPECT_EQ(ui->modalWindows().size(), c.chooserOpens ? 1u : 0u);
    EXPECT_FALSE(main->PausePolling);
    EXPECT_TRUE(mainPortOpen());
}

const char* const kProgramQuestion = "Program must be idle for setup.  Abort program?";
const char* const kAxisQuestion = "Axis must be idle for setup.  Abort axis?";

INSTANTIATE_TEST_SUITE_P(
    Setup, SetupChecks,
    ::testing::Values(
        SetupCase{"AllIdle", "Idle", "NA", "IDLE", {}, {}, true},
        SetupCase{"ProgramRunsNo", "Running", "NA", "IDLE", {{kProgramQuestion, false}}, {}, false},
        SetupCase{"ProgramRunsYesAxisMovesYes",
                  "Running",
                  "NA",
                  "CONST",
                  {{kProgramQuestion, true}, {kAxisQuestion, true}},
                  {"@01SR=0\r", "@01ABORT\r"},
                  true},
        SetupCase{"AxisMovesNo", "Idle", "NA", "ACCEL", {{kAxisQuestion, false}}, {}, false},
        SetupCase{
            "PosicheckBusyYes", "Idle", "TRYING", "IDLE", {{kAxisQuestion, true}}, {"@01ABORT\r"}, true},
        SetupCase{"PosicheckIdleGovernsOverStat", "Idle", "IDLE", "CONST", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, SetupOpensTheChooserAlsoAfterAFailedAbort) {
    loadSerial();
    main->ProgStatus->setText("Idle");
    main->PosicheckStatus->setText("NA");
    main->Stat->setText("CONST");
    hv->faults().add(silence("ABORT"));
    ui->expectQuestion(kAxisQuestion, true)
        .expectMessage("No Reply to Command: ABORT");  // one message per lost link
    ui->onModal();
    click(main->SetupButton);
    EXPECT_EQ(ui->modalWindows().size(), 1u);
    EXPECT_FALSE(hvLink.state.Open());
    EXPECT_FALSE(main->PausePolling);
}

TEST_F(MainWindowTest, ThreadWindowRunsTheSelectedThreadAndPollingResumes) {
    // programs 0 and 1 that wait, so either thread can run
    for (const char* line : {"SA0=PS0", "SA1=DD100000", "SA2=XX", "SA3=PS1", "SA4=DD100000", "SA5=XX"})
        hv->command(line);
    loadSerial();
    ui->onModal([&](QDialog& child) {
        auto& threads = static_cast<MultiThread&>(child);
        EXPECT_TRUE(threads.ComStatus);
        EXPECT_EQ(threads.ComAddress, "01");
        EXPECT_EQ(threads.Baudrate, "9600");
        threads.Timer1->stop();
        threads.ProgSel1->setChecked(true);
        clearFrames();
        threads.RunProg->click();
        threads.Timer1_Timer();
        EXPECT_EQ(frames(), (std::vector<std::string>{"@01SR1=1\r", "@01SASTAT0\r", "@01SPC0\r",
                                                      "@01SASTAT1\r", "@01SPC1\r"}));
        EXPECT_EQ(threads.ProgStatus[1]->text(), "Running");
    });
    click(main->Command23);
    EXPECT_TRUE(mainPortOpen());
    expectPollingResumed();
}

TEST_F(MainWindowTest, ThreadWindowNeedsFirmware226AndALink) {
    loadSerial(225);
    EXPECT_FALSE(main->Command23->isEnabled());
    main->Command23_Click();
    EXPECT_TRUE(ui->modalWindows().empty());

    loadSerial(226);
    hvLink.state.ExchangeFailed();
    ui->expectMessage("Communication Error! (COM1, address 01)");
    main->Command23_Click();
    EXPECT_TRUE(ui->modalWindows().empty());
}

TEST_F(MainWindowTest, ProgramButtonsSendSr) {
    loadSerial();
    const std::vector<std::pair<QPushButton*, std::string>> cases = {{main->RunProg, "@01SR=1\r"},
                                                                     {main->StopProg, "@01SR=0\r"},
                                                                     {main->PauseProg, "@01SR=2\r"},
                                                                     {main->ContProg, "@01SR=3\r"}};
    for (const auto& [button, frame] : cases) {
        click(button);
        EXPECT_EQ(frames(), std::vector<std::string>{frame});
        EXPECT_FALSE(main->PausePolling);
    }
}

TEST_F(MainWindowTest, CloseUnloadsAndClosesThePort) {
    loadSerial();
    main->show();
    click(main->Command8);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(mainPortOpen());
    EXPECT_FALSE(hvLink.state.Open());
}

}  // namespace
