// The ZRN-TC-S terminal, variables and program threads windows, each on its own port.
#include <gmock/gmock.h>

#include <QGroupBox>
#include <QTimer>
#include <initializer_list>

#include "common/windows/TerminalWindow.h"
#include "platform/Sleep.h"
#include "tcsconsole/TerminalForm.h"
#include "tcsconsole/VariableForm.h"
#include "tcsconsole/XThreadForm.h"
#include "tests/support/ChildPollFaults.h"
#include "tests/tcsconsole/TcsRig.h"

using Frames = std::vector<std::string>;

namespace {

// Drives the child windows against a simulated device and checks both sides: the text in the boxes
// and the commands that reached the line. A test opens a window with its port and link flags,
// scripts replies or faults on the device, then types, clicks or calls the timer handler by hand,
// each call being one poll round. The device, the line log, the recorded waits and the expected
// messages are shared through the fixture, so the log is cleared before a step whose commands are
// counted, and a message is expected before the step that raises it.
class TcsChildren : public tcsrig::Fixture {
  protected:
    // The flags and the address are set before Form_Load because loading acts on them: with
    // portStatus false the port is not opened at all.
    template <class W>
    std::unique_ptr<W> open(bool portStatus = true, bool link = true) {
        auto w = std::make_unique<W>();
        w->ComPortStatus = portStatus;
        w->ComStatus = link;
        w->ComAddress = "01";
        w->Form_Load();
        return w;
    }
    // Setting the text directly lets a test enter control characters such as a tab, which as a key
    // press would move the focus instead.
    static void type(TerminalForm& t, const std::string& command) {
        t.SendText->setText(QString::fromLatin1(command.c_str()));
        QTest::keyClick(t.SendText, Qt::Key_Return);
    }
    // Leaves out the waits of 1 ms, so what remains are the longer pauses that depend on the
    // command.
    std::vector<int> fixedWaits() const {
        std::vector<int> fixed;
        for (int w : waits)
            if (w != 1)
                fixed.push_back(w);
        return fixed;
    }
    std::shared_ptr<sim::TcsDevice> device = addDevice("01", 9600, 322);
};

TEST_F(TcsChildren, TheTerminalKeepsTheExactTranscript) {
    addDevice("07");
    auto t = open<TerminalForm>();
    EXPECT_EQ(t->DeviceID->text(), "01");
    type(*t, "VER");
    // From here the device puts # and its address before a reply. The terminal shows that as
    // received: #01 followed by 1000.
    device->setReplyPrefix(true);
    type(*t, "HSPD");
    // A one-digit address is padded, so 7 reaches the device at 07. Address 0 becomes 00, the
    // broadcast, for which no reply is reported missing, unlike the unused address 09.
    t->DeviceID->setText("7");
    type(*t, "DN");
    t->DeviceID->setText("0");
    type(*t, "STOP");
    t->DeviceID->setText("9");
    type(*t, "PX");
    EXPECT_EQ(
        terminalWindow::PadText(*t->Pad),
        ">@01VER\r\n<V322\r\n>@01HSPD\r\n<#011000\r\n>@07DN\r\n<TCQ07\r\n>@00STOP\r\n<BROADCAST SENT!\r\n"
        ">@09PX\r\n<NO REPLY!\r\n");
    EXPECT_EQ(frames(), (Frames{"@01VER\r", "@01HSPD\r", "@07DN\r", "@00STOP\r", "@09PX\r"}));
    QTest::keyClick(t->SendText, Qt::Key_F1);
    EXPECT_EQ(t->SendText->text(), "PX");
}

TEST_F(TcsChildren, TheTerminalWaitsByTheCommand) {
    auto t = open<TerminalForm>();
    // The pauses add up: ZSR gets the 200 of ZH+ and then the 1000 of SR0=1, in that order. GSX
    // gets neither.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"GSX", {}}, {"SR0=1", {1000}}, {"ZH+", {200}}, {"STORE", {200}}, {"ZSR", {200, 1000}}};
    for (const auto& [command, expected] : cases) {
        waits.clear();
        type(*t, command);
        EXPECT_EQ(fixedWaits(), expected) << command;
    }
}

TEST_F(TcsChildren, TheTerminalWithoutAPortLogsEveryCommand) {
    ui->expectMessage("Communication port not open!");
    auto t = open<TerminalForm>(false);
    EXPECT_EQ(portOpenCount(1), 0);
    type(*t, "VER");
    // The command is logged with an error line in place of a reply, although nothing could be
    // sent.
    EXPECT_EQ(terminalWindow::PadText(*t->Pad), ">@01VER\r\n<Com Port Error\r\n");
    t->DeviceID->setText("x");
    ui->expectMessage("Communication Error! Type mismatch");
    type(*t, "VER");
}

TEST_F(TcsChildren, TheTerminalShowsAnEmptyReplyLineAndSendsNoControlCharacters) {
    auto t = open<TerminalForm>();
    // An empty reply line is still a reply, so the transcript shows a bare < and not the NO REPLY!
    // text.
    device->faults().add(testsupport::MakeFault(sim::FaultKind::EmptyReply, "PX", 1));
    type(*t, "PX");
    // Nothing is left of this one once the tab is dropped, so it is neither sent nor logged; the
    // next goes out as V1.
    type(*t, "\t");
    type(*t, "V\t1");
    EXPECT_EQ(terminalWindow::PadText(*t->Pad), ">@01PX\r\n<\r\n>@01V1\r\n<0\r\n");
    EXPECT_EQ(frames(), (Frames{"@01PX\r", "@01V1\r"}));
    EXPECT_FALSE(t->Pad->textCursor().hasSelection());  // the cursor only goes to the end
}

TEST_F(TcsChildren, VariablesAreAllReadOnEveryTick) {
    device->command("V7=-12");
    auto v = open<VariableForm>();
    // The error fault serves here to script a reply text for a single query. A text starting with
    // $ is not taken as the value, while #0177 is address prefix #01 plus the value 77.
    sim::Fault dollar = testsupport::MakeFault(sim::FaultKind::ErrorReply, "V3", 1);
    dollar.text = "$01P5";
    device->faults().add(dollar);
    sim::Fault prefixed = testsupport::MakeFault(sim::FaultKind::ErrorReply, "V4", 1);
    prefixed.text = "#0177";
    device->faults().add(prefixed);
    v->Timer1_Timer();
    Frames expected;
    for (int n = 0; n < 32; ++n)
        expected.push_back("V" + std::to_string(n));
    // The log was not cleared after opening, so this also shows that opening the window sends no
    // query of its own.
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(v->V0[7]->text(), "-12");
    EXPECT_EQ(v->V0[3]->text(), "") << "a line the device sent on its own is no value";
    EXPECT_EQ(v->V0[4]->text(), "77");
    EXPECT_EQ(v->V0[31]->text(), "0");
}

// A variable that stays silent is reported once; the boxes keep what was read. The poll goes on at
// once from the variable after the one that failed, asks that one again a second later, and reads
// the whole table again once it answers.
TEST_F(TcsChildren, ALostDeviceIsReportedOnceTheBoxesKeepTheirValuesAndThePollComesBack) {
    auto v = open<VariableForm>();
    device->command("V20=7");
    v->Timer1_Timer();
    ASSERT_EQ(v->V0[20]->text(), "7");
    // Given no count, this fault lasts until the faults are cleared, so the later retry of V2
    // fails as well.
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "V2"));
    clearLog();
    ui->expectMessage("No Reply to Command: V2");
    v->Timer1_Timer();
    EXPECT_FALSE(v->ComStatus);
    // The round ends at the silent query, so V20 is not asked for and keeps its 7.
    EXPECT_EQ(commands(), (Frames{"V0", "V1", "V2"}));
    EXPECT_EQ(v->V0[20]->text(), "7");
    EXPECT_EQ(v->V0[2]->text(), "0");
    clearLog();
    // A new value on the device shows whether the next round really reads V20 again or just leaves
    // the old text.
    device->command("V20=8");
    v->Timer1_Timer();  // on at once, after the failed variable
    // V3 to V31 are 29 queries; the round stops at the end of the table and does not wrap to V0.
    ASSERT_EQ(commands().size(), 29u);
    EXPECT_EQ(commands().front(), "V3");
    EXPECT_EQ(v->V0[20]->text(), "8");
    clearLog();
    v->Timer1_Timer();  // the failed variable waits its second
    // A whole round without V2: 32 - 1 = 31.
    EXPECT_EQ(commands().size(), 31u);
    platform::Sleep(1000);
    clearLog();
    v->Timer1_Timer();
    // V2 is silent again and ends the round, but no second message is expected, since it is still
    // the same loss.
    EXPECT_EQ(commands().back(), "V2") << "asked again a second later";
    device->faults().clear();
    platform::Sleep(1000);
    // As after the first failure, one round goes on behind V2 and the next comes back to it, so
    // the link flag is checked after two.
    v->Timer1_Timer();
    v->Timer1_Timer();
    EXPECT_TRUE(v->ComStatus);
    clearLog();
    v->Timer1_Timer();
    EXPECT_EQ(commands().size(), 32u);
    EXPECT_EQ(commands().front(), "V0");
    // The command line still sends, to the address box's device.
    v->DeviceID->setText("1");
    v->SendText->setText("V5=9");
    clearLog();
    QTest::keyClick(v->SendText, Qt::Key_Return);
    EXPECT_EQ(frames(), Frames{"@01V5=9\r"});
    EXPECT_EQ(device->variable(5), 9);
}

TEST_F(TcsChildren, WithoutTheOpenersPortVariablesAreNotPolledAndEveryBoxEmpties) {
    auto v = open<VariableForm>(false, false);
    v->Timer1_Timer();
    EXPECT_TRUE(commands().empty());
    // Empty differs from 0 here: a variable read as unset shows 0, so an empty box means that
    // nothing was read.
    for (int n = 0; n < VariableForm::kVariables; ++n)
        EXPECT_EQ(v->V0[n]->text(), "") << n;
    EXPECT_EQ(v->windowTitle(), "Standalone Variables");
}

TEST_F(TcsChildren, ThreadsArePolledInOrderAndStoppedWithAbort) {
    auto x = open<XThreadForm>();
    EXPECT_TRUE(x->ProgSel0->isChecked());
    sim::Fault paused = testsupport::MakeFault(sim::FaultKind::ErrorReply, "SASTAT0", 1);
    paused.text = "2";
    device->faults().add(paused);
    sim::Fault odd = testsupport::MakeFault(sim::FaultKind::ErrorReply, "SASTAT1", 1);
    odd.text = "3";
    device->faults().add(odd);
    // A text set beforehand makes it visible that the unknown state 3 leaves the box alone instead
    // of clearing it.
    x->ProgStatus1->setText("Running");
    x->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"SPC0", "SPC1", "SASTAT0", "SASTAT1"}));
    EXPECT_EQ(x->ProgStatus0->text(), "Paused");
    EXPECT_EQ(x->ProgStatus1->text(), "Running");  // 3 leaves it
    // The digit after SR is the selected thread, the one after = the action. Pause and stop are
    // followed by ABORT, run and continue are not.
    const std::pair<QPushButton*, Frames> buttons[] = {
        {x->PauseProg, {"SR0=2", "ABORT"}}, {x->RunProg, {"SR0=1"}}, {x->ContProg, {"SR0=3"}}};
    for (const auto& [button, expected] : buttons) {
        clearLog();
        click(button);
        EXPECT_EQ(commands(), expected);
    }
    x->ProgSel1->setChecked(true);
    clearLog();
    click(x->StopProg);
    EXPECT_EQ(commands(), (Frames{"SR1=0", "ABORT"}));
}

TEST_F(TcsChildren, ASilentThreadDeviceIsReportedOnceThenRetriedQuietly) {
    auto x = open<XThreadForm>();
    // Two silent answers cover the first query and the retry a second later, so the third attempt
    // gets through.
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "SPC0", 2));
    ui->expectMessage("No Reply to Command: SPC0");
    x->Timer1_Timer();
    clearLog();
    x->Timer1_Timer();  // on at once, after the failed query
    EXPECT_EQ(commands(), (Frames{"SPC1", "SASTAT0", "SASTAT1"}));
    EXPECT_EQ(x->ProgIndex0->text(), "") << "never read";
    clearLog();
    x->Timer1_Timer();  // the failed query waits its second
    EXPECT_EQ(commands(), (Frames{"SPC1", "SASTAT0", "SASTAT1"}));
    platform::Sleep(1000);
    clearLog();
    x->Timer1_Timer();  // silent again: the same loss, no second message
    // The retry is silent, which ends the round before the other three queries.
    EXPECT_EQ(commands(), (Frames{"SPC0"}));
    platform::Sleep(1000);
    x->Timer1_Timer();
    x->Timer1_Timer();
    EXPECT_EQ(x->ProgIndex0->text(), "0");
}

// A port that fails under the threads window is closed and reported once; the window writes nothing
// more to it, opens it again quietly at most once a second, and polls when the device is back.
TEST_F(TcsChildren, TheThreadsWindowTakesAFailedPortBackQuietly) {
    auto x = open<XThreadForm>();
    vanishPort(1);
    ui->expectMessage(::testing::StartsWith("Communication Error! "));
    x->Timer1_Timer();
    ui->verify();
    EXPECT_FALSE(portOpen(1));
    x->Timer1_Timer();  // the port is looked for at once, then calmly
    EXPECT_EQ(x->Timer1->interval(), pollRound::kCalmTickMs);  // no spinning meanwhile
    clearLog();
    // Neither the ticks nor the Run click may reach the line while the port is down. The log was
    // cleared first, so the frame check below covers all of them.
    for (int tick = 0; tick < 5; ++tick)
        x->Timer1_Timer();
    click(x->RunProg);
    // The port is back, but the tick that follows must still wait out the second since the
    // failure.
    restorePort(1);
    x->Timer1_Timer();  // not a second since the failure
    EXPECT_TRUE(frames().empty());
    platform::Sleep(1000);
    x->Timer1_Timer();  // from the query after the one that failed
    // SPC0 was the query that failed with the port, so the poll resumes at SPC1.
    EXPECT_EQ(commands(), (Frames{"SPC1", "SASTAT0", "SASTAT1"}));
    EXPECT_EQ(x->Timer1->interval(), 1);  // the poll's own pace again
    x->Command1->click();
    EXPECT_FALSE(portOpen(1));
}

TEST_F(TcsChildren, ThreadCommandsGoOutWithoutTheLinkFlagAndAbortAlsoAfterAFailure) {
    // The link flag is off, yet the port opens and buttons still send.
    auto x = open<XThreadForm>(true, false);
    EXPECT_TRUE(portOpen(1));
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "SR0=2", 1));
    ui->expectMessage("No Reply to Command: SR0=2");
    click(x->PauseProg);
    // ABORT has to go out even though the pause command got no reply, or a lost reply would keep
    // it from the device.
    EXPECT_EQ(commands(), (Frames{"SR0=2", "ABORT"}));
}

TEST_F(TcsChildren, TheThreadsFrameHoldsTheRowsAndButtons) {
    auto x = open<XThreadForm>();
    auto* frame = x->findChild<QGroupBox*>("Frame6");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Program Control");
    for (QWidget* w : std::initializer_list<QWidget*>{x->ProgSel0, x->ProgSel1, x->ProgStatus0, x->ProgIndex1,
                                                      x->RunProg, x->StopProg})
        EXPECT_TRUE(frame->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_FALSE(frame->isAncestorOf(x->Command1));
    EXPECT_TRUE(x->ProgStatus0->isReadOnly());
    // Tab goes from Close to the first option, then to Run.
    auto next = [](QWidget* w) {
        // The focus chain also holds widgets that take no focus, such as frames, so these are
        // skipped. Stepping before testing keeps the starting widget from being returned at once.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
        return w;
    };
    EXPECT_EQ(next(x->Command1), x->ProgSel0);
    EXPECT_EQ(next(x->ProgSel1), x->RunProg);
}

TEST_F(TcsChildren, EachWindowTakesThePortAndHandsItBackHoweverItCloses) {
    auto main = loadMain();
    const std::pair<QPushButton*, std::string> buttons[] = {{main->ManualTerminal, "TerminalForm"},
                                                            {main->Variable, "VariableForm"},
                                                            {main->XThread, "XThreadForm"}};
    for (const auto& [button, name] : buttons) {
        clearLog();
        // Starts false and is set inside the handler, so the test also fails if the window never
        // opened.
        bool mainClosed = false;
        // Runs while the child is open. The main window's tick is called here to show that it
        // sends nothing while the child holds the port; when the handler returns, the child is
        // closed.
        ui->onModal([&](QDialog& w) {
            EXPECT_EQ(w.objectName().toStdString(), name);
            mainClosed = !main->MSComm1.PortOpen();
            EXPECT_TRUE(portOpen(1));  // the child's own
            main->Timer1_Timer();
            // left open: closed like by its title bar
        });
        click(button);
        EXPECT_TRUE(mainClosed) << name;
        EXPECT_TRUE(commands().empty()) << name;  // no poll while the child was open
        // Both must be restored after the child closes: an open port with polling still paused
        // would leave the main window idle.
        EXPECT_TRUE(main->MSComm1.PortOpen()) << name;
        EXPECT_FALSE(main->PausePolling) << name;
    }
}

TEST_F(TcsChildren, TheThreadsWindowNeedsFirmware322) {
    // One below the required number, and set before the main window loads, so the click opens no
    // window.
    device->setFirmware(321);
    auto main = loadMain();
    main->XThread_Click();
    EXPECT_TRUE(ui->modalWindows().empty());
}

// One query answered with a fault while the others answer, on the window's own port.
class TcsChildPoll : public TcsChildren, public ::testing::WithParamInterface<testsupport::ChildPollFault> {};

TEST_P(TcsChildPoll, VariablesThroughOneFaultyQuery) {
    auto v = open<VariableForm>();
    // Stops the window's own timer, so that rounds run just when the helper calls for them and the
    // counted commands stay exact.
    v->Timer1->stop();
    auto poll =
        testsupport::VariablesDevice(device, 0, VariableForm::kVariables, [this] { return commands(); });
    // The query text and the box index must name the same variable, here V5 and box 5; the other
    // boxes are expected to go on filling.
    poll.faulty = "V5";
    poll.faultyBox = 5;
    testsupport::RunOneFaultyQuery(*ui, GetParam(),
                                   testsupport::VariablesWindow(*v, VariableForm::kVariables), poll);
}

TEST_P(TcsChildPoll, ThreadsThroughOneFaultyQuery) {
    auto x = open<XThreadForm>();
    auto window = testsupport::ThreadsWindow(*x);
    x->Timer1->stop();
    auto poll = testsupport::ThreadsDevice(device, [this] { return commands(); });
    // SPC0 is the first query of the round, so the three behind it show whether the poll gets past
    // the fault.
    poll.faulty = "SPC0";
    testsupport::RunOneFaultyQuery(*ui, GetParam(), window, poll);
}

// Runs both tests above once for each fault in the shared list, with the fault's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Faults, TcsChildPoll, ::testing::ValuesIn(testsupport::kChildPollFaults),
                         testsupport::ChildPollFaultName);

}  // namespace
