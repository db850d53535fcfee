// The terminal, variables and program threads windows on a simulated ZRN-TC-L.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "common/windows/TerminalWindow.h"
#include "platform/Sleep.h"
#include "tclconsole/MainControlForm.h"
#include "tclconsole/MultiThread.h"
#include "tclconsole/TerminalForm.h"
#include "tclconsole/VariableForm.h"
#include "tests/support/ChildPollFaults.h"
#include "tests/tclconsole/TclRig.h"

namespace {

using Strings = std::vector<std::string>;
using sim::FaultKind;
using tclrig::MakeFault;

// PreviousCommand is static and outlives a window, so it is cleared for each test; otherwise a
// command typed in one test could be recalled in the next. enter() types both boxes and then
// presses Enter (key 13), as a user would.
struct Child : tclrig::HandedOver {
    Child() { TerminalForm::PreviousCommand.clear(); }
    int count(int ms) const { return static_cast<int>(std::count(waits.begin(), waits.end(), ms)); }
    static void enter(TerminalForm& w, const char* address, const char* command) {
        w.DeviceID->setText(address);
        w.SendText->setText(command);
        w.SendText_KeyPress(13);
    }
};

// Turns the exception into its text, so a test can compare it; an address that is accepted gives
// "no failure" and the comparison shows that.
std::string failureOf(const std::string& addressText) {
    try {
        TerminalForm::MakeAddress(addressText);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

TEST_F(Child, TerminalAddressRule) {
    struct Case {
        const char* text;
        // The text is read as a number, rounded and padded with zeros to two characters: "001"
        // becomes 1 and then "01", "7.5" becomes "08". "123" and "-3" are long enough and stay as
        // they are.
        const char* address;
    } cases[] = {{"1", "01"},    {"01", "01"},  {"001", "01"}, {"0", "00"},
                 {"123", "123"}, {"7.5", "08"}, {"-3", "-3"}};
    for (const Case& c : cases)
        EXPECT_EQ(TerminalForm::MakeAddress(c.text), c.address) << c.text;
    EXPECT_EQ(failureOf(""), "Type mismatch");
    // A number can be refused too: 40000 is out of range, which is a different failure from a text
    // that is no number.
    EXPECT_EQ(failureOf("40000"), "Overflow");
}

TEST_F(Child, TerminalTranscript) {
    TerminalForm w(link());
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(w.DeviceID->text(), "01");
    // With the prefix on, the reply carries "#01" in front, and the transcript shows it as it
    // came.
    tcl->setReplyPrefix(true);
    enter(w, "01", "DN");
    // "0" becomes address 00, the broadcast: the pad notes that it was sent instead of showing a
    // reply. Address 09 has no device behind it, so the next command ends in "NO REPLY!".
    enter(w, "0", "GSX");
    enter(w, "9", "PX");
    EXPECT_EQ(terminalWindow::PadText(*w.Pad),
              ">@01DN\r\n<#01TCQ01\r\n>@00GSX\r\n<BROADCAST SENT!\r\n>@09PX\r\n<NO REPLY!\r\n");
    EXPECT_EQ(frames(), (Strings{"@01DN\r", "@00GSX\r", "@09PX\r"}));
    // The one long wait belongs to GSX; neither DN nor PX causes it.
    EXPECT_EQ(count(500), 1);
    clearLog();
    ui->expectMessage("Communication Error! Type mismatch");
    enter(w, "", "PX");  // nothing sent, nothing logged
    EXPECT_TRUE(frames().empty());
    w.Close->click();
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(state.DeviceAddress, "01");  // the terminal's addresses were its own
}

TEST_F(Child, TerminalWaits) {
    struct Case {
        const char* command;
        // The pauses depend on the command's letters and can add up: "ZGSR" waits 200 and then
        // 1000. It holds "GS" but not at its start, and gets no 500 as "GSX" does. Lower-case "gs"
        // waits for nothing.
        std::vector<int> waits;
    } cases[] = {{"GSX", {500}},      {"SR=1", {1000}}, {"Z+", {200}},        {"STORE", {200}},
                 {"DN=TCQ02", {200}}, {"gs", {}},       {"ZGSR", {200, 1000}}};
    TerminalForm w(link());
    for (const Case& c : cases) {
        // The fixture's list grows with every wait, so it is emptied to keep the earlier commands'
        // pauses out of this case.
        waits.clear();
        enter(w, "00", c.command);
        std::vector<int> longWaits;
        // Waits of 1 ms are dropped, which leaves the pauses that the command itself asks for.
        std::copy_if(waits.begin(), waits.end(), std::back_inserter(longWaits),
                     [](int ms) { return ms > 1; });
        EXPECT_EQ(longWaits, c.waits) << c.command;
    }
}

TEST_F(Child, TerminalRecallAcrossOpeningsAndUnlinked) {
    {
        // The inner block destroys this window before the next one opens, so the recall below can
        // only come from the static PreviousCommand.
        TerminalForm w(link());
        enter(w, "01", "VER");
        w.reject();  // Escape: the port goes back too
        EXPECT_FALSE(portOpen());
    }
    state.ExchangeFailed();
    ui->expectMessage("Communication port not open!");
    TerminalForm w(link());
    // Key 112 puts the last command back into the box, although another window sent it.
    w.SendText_KeyPress(112);
    EXPECT_EQ(w.SendText->text(), "VER");
    enter(w, "00", "VER");
    EXPECT_EQ(terminalWindow::PadText(*w.Pad), ">@00VER\r\n<Com Port Error\r\n");
    // The log was not cleared, so the single frame is the first window's: the command entered
    // without a link never reached the line.
    EXPECT_EQ(frames(), (Strings{"@01VER\r"}));
    w.SendText_KeyPress(13);  // Enter on an empty line forgets the command
    w.SendText_KeyPress(112);
    EXPECT_EQ(w.SendText->text(), "");
}

TEST_F(Child, VariablesCycleAndWrap) {
    tcl->command("V99=-5");
    VariableForm w(link());
    // The timer is stopped so that only the test's own calls tick; a stray tick would shift which
    // variable is asked next.
    w.Timer1->stop();
    // One tick asks one variable, so 100 ticks cover V0 to V99 and the 101st shows the wrap back
    // to V0.
    for (int i = 0; i < 101; ++i)
        w.Timer1_Timer();
    const Strings f = frames();
    ASSERT_EQ(f.size(), 101u);
    EXPECT_EQ(f[0], "@01V 0\r");
    EXPECT_EQ(f[99], "@01V 99\r");
    EXPECT_EQ(f[100], "@01V 0\r");
    EXPECT_EQ(w.V0[99]->text(), "-5");
    // The poll never waits longer than 1 ms at a time when the device answers.
    EXPECT_TRUE(waits.empty() || *std::max_element(waits.begin(), waits.end()) == 1);
}

TEST_F(Child, VariablesAskAgainOnDollarAndMarkTheLinkBeforeTheMessage) {
    VariableForm w(link());
    w.Timer1->stop();
    // The fault holds for one reply: the "$" line is not taken as the value, V 0 is asked a second
    // time, and the box shows the real answer, 0, not 5.
    tcl->faults().add(MakeFault(FaultKind::Garbage, "V 0", "$01P5", 1));
    w.Timer1_Timer();
    EXPECT_EQ(frames(), (Strings{"@01V 0\r", "@01V 0\r"}));
    EXPECT_EQ(w.V0[0]->text(), "0");
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Silence, "V 1", {}, 1));
    bool unlinkedFirst = false;
    // The matcher runs while the message is up, so it sees the link state of that moment. It also
    // ticks again from inside the message; the single "V 1" frame checked below proves that this
    // tick sent nothing.
    ui->expectMessage(::testing::Truly([&](const std::string& text) {
        unlinkedFirst = !state.Open();
        w.Timer1_Timer();  // a tick while the message is open does nothing
        return text == "No Reply to Command: V 1";
    }));
    w.Timer1_Timer();
    EXPECT_TRUE(unlinkedFirst);
    EXPECT_EQ(w.V0[1]->text(), "") << "no answer is shown as no value";
    EXPECT_EQ(frames(), (Strings{"@01V 1\r"}));
    tcl->command("V2=42");
    w.Timer1_Timer();  // the poll goes on after the failed query: the device answers, the link is usable
    EXPECT_EQ(w.V0[2]->text(), "42");
    EXPECT_EQ(frames().size(), 2u);
    EXPECT_TRUE(state.Open());
}

// "V 5" answered by an auto-response line every time: each round asks it the bounded number of times,
// its box keeps the value last read, the other boxes follow the device, no message, and Close closes
// the window at once.
TEST_F(Child, VariablesAutoResponseLinesForGoodAreBoundedAndCloseAtOnce) {
    VariableForm w(link());
    w.show();
    w.Timer1->stop();
    tcl->command("V5=55");
    // One full round fills every box first, so that V5 has a last good value, 55, to keep.
    for (int tick = 0; tick < 100; ++tick)
        w.Timer1_Timer();
    ASSERT_EQ(w.V0[5]->text(), "55");
    clearLog();
    // Many more than a few rounds would ask for: an unbounded poll asks them all at V 5's first tick.
    tcl->faults().add(sim::parseFault("auto-line:V 5:100000"));
    tcl->command("V5=56");
    tcl->command("V6=66");
    constexpr int kRounds = 3;
    for (int tick = 0; tick < kRounds * 100; ++tick)
        w.Timer1_Timer();
    const Strings sent = frames();
    const auto asked = [&](const char* frame) { return std::count(sent.begin(), sent.end(), frame); };
    // Each round asks V 5 once and then once more for each auto-response line allowed. The other
    // 99 variables are asked once, so a round sends 99 + 1 + kAutoResponseLinesMax frames.
    EXPECT_EQ(asked("@01V 5\r"), kRounds * (1 + modTcl::kAutoResponseLinesMax));
    EXPECT_EQ(asked("@01V 6\r"), kRounds);
    EXPECT_EQ(sent.size(), static_cast<std::size_t>(kRounds * (100 + modTcl::kAutoResponseLinesMax)));
    EXPECT_EQ(w.V0[5]->text(), "55") << "an auto-response line is no value";
    EXPECT_EQ(w.V0[6]->text(), "66");
    EXPECT_TRUE(state.Open()) << "a refused reply is an answer";
    clearLog();
    // Started again so that Close has a running poll to stop.
    w.Timer1->start();
    w.Close->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(frames().empty());
}

TEST_F(Child, VariablesCommandLineReadsAndDropsTheReply) {
    VariableForm w(link());
    w.Timer1->stop();
    EXPECT_EQ(w.DeviceID->text(), "01");
    // The typed "1" goes out as "01", by the same form of address as in the terminal.
    w.DeviceID->setText("1");
    w.CommandText->setText("V5=100");
    w.CommandText_KeyPress(13);
    EXPECT_EQ(frames(), (Strings{"@01V5=100\r"}));
    EXPECT_EQ(tcl->variable(5), 100);
    tcl->faults().add(MakeFault(FaultKind::Silence, "V6=1", {}, 1));
    w.CommandText->setText("V6=1");
    w.CommandText_KeyPress(13);  // a silence is not reported and the link stays usable
    EXPECT_TRUE(state.Open());
    ui->expectMessage("Communication Error! Type mismatch");
    // Without an address nothing can be framed: the count stays at the two earlier frames, but the
    // command box is emptied all the same.
    w.DeviceID->setText("");
    w.CommandText->setText("V7=1");
    w.CommandText_KeyPress(13);
    EXPECT_EQ(w.CommandText->text(), "");
    EXPECT_EQ(frames().size(), 2u);
    w.show();
    w.close();  // the title bar
    EXPECT_FALSE(portOpen());
}

TEST_F(Child, ThreadsPollAndButtons) {
    MultiThread w(link());
    w.Form_Load();
    w.Timer1->stop();
    EXPECT_TRUE(portOpen());
    EXPECT_TRUE(w.ProgSel0->isChecked());
    w.Timer1_Timer();
    // One tick asks both threads, each for its state and then its program line.
    EXPECT_EQ(frames(), (Strings{"@01SASTAT 0\r", "@01SPC 0\r", "@01SASTAT 1\r", "@01SPC 1\r"}));
    EXPECT_EQ(w.ProgStatus[0]->text(), "Idle");
    clearLog();
    // The option buttons choose the thread that the command buttons act on: here Pause goes to
    // SR1, below Stop goes to SR0 and adds an ABORT.
    w.ProgSel1->setChecked(true);
    w.PauseProg->click();
    EXPECT_EQ(frames(), (Strings{"@01SR1=2\r"}));
    EXPECT_EQ(waits.front(), 500);
    clearLog();
    w.ProgSel0->setChecked(true);
    w.StopProg->click();
    EXPECT_EQ(commands(), (Strings{"SR0=0", "ABORT"}));
    // State 4 reads as "Errored", while 3 has no text of its own and leaves the box alone. In
    // "#0117" the prefix "#01" is cut off and 17 is the line.
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SASTAT 1", "4", 1));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SASTAT 0", "3", 1));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "SPC 1", "#0117", 1));
    w.Timer1_Timer();
    EXPECT_EQ(w.ProgStatus[0]->text(), "Idle");  // 3 leaves it
    EXPECT_EQ(w.ProgStatus[1]->text(), "Errored");
    EXPECT_EQ(w.ProgIndex[1]->text(), "17");
    w.Command1->click();
    EXPECT_FALSE(portOpen());
}

TEST_F(Child, ThreadsAfterALostLink) {
    MultiThread w(link());
    w.Form_Load();
    w.Timer1->stop();
    // A first good tick fills the boxes, so that the lost reply has old values to leave standing.
    tcl->setThreadState(0, sim::HvDevice::ThreadState::Paused, 7);
    w.Timer1_Timer();
    ASSERT_EQ(w.ProgStatus[0]->text(), "Paused");
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Silence, "SASTAT 0", {}, 1));
    // The device moves on to a new state and line while its state query fails, so a box still
    // showing "Paused" or 7 is known to be old.
    tcl->setThreadState(0, sim::HvDevice::ThreadState::Errored, 8);
    ui->expectMessage("No Reply to Command: SASTAT 0");
    w.Timer1_Timer();
    EXPECT_FALSE(state.Open());
    EXPECT_EQ(frames(), (Strings{"@01SASTAT 0\r"}));  // the tick ends there
    EXPECT_EQ(w.ProgStatus[0]->text(), "Paused");     // no answer is shown as no state
    EXPECT_EQ(w.ProgIndex[0]->text(), "7");
    w.Timer1_Timer();  // the poll goes on at once, from the query after the failed one
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(frames(), (Strings{"@01SASTAT 0\r", "@01SPC 0\r", "@01SASTAT 1\r", "@01SPC 1\r"}));
    // The line box is already new while the state box is still old: just the query that failed is
    // held back.
    EXPECT_EQ(w.ProgIndex[0]->text(), "8");
    EXPECT_EQ(w.ProgStatus[0]->text(), "Paused");
    clearLog();
    w.Timer1_Timer();  // the failed query waits its second
    EXPECT_EQ(frames(), (Strings{"@01SPC 0\r", "@01SASTAT 1\r", "@01SPC 1\r"}));
    // Passes the second for which the failed query is held back, so the next tick asks it again.
    platform::Sleep(1000);
    w.Timer1_Timer();
    EXPECT_EQ(w.ProgStatus[0]->text(), "Errored");
    w.Command1->click();
    EXPECT_FALSE(portOpen());  // handed back to the main window
}

TEST_F(Child, MainWindowOpensThreadsOnlyFrom332) {
    for (auto [firmware, opens] : {std::pair{331, false}, {332, true}}) {
        tcl->setFirmware(firmware);
        MainControlForm main(tclrig::StartLink());
        main.Form_Load();
        main.Timer1->stop();
        bool opened = false;
        // The handler is set only where a dialog is expected; on 331 the click must open nothing,
        // and opened stays false.
        if (opens) {
            ui->onModal([&](QDialog& d) {
                d.show();  // the load sets the port up
                // Both are read while the dialog is up, since closing it gives the port back.
                opened = d.objectName() == "MultiThread" && portOpen();
                d.close();  // the title bar
            });
        }
        main.Command23->click();
        EXPECT_EQ(opened, opens) << firmware;
        // The main window has the port afterwards in both cases, with or without the dialog in
        // between.
        EXPECT_TRUE(portOpen());
    }
}

// One query answered with a fault while the others answer, on the main window's link.
class ChildPoll : public Child, public ::testing::WithParamInterface<testsupport::ChildPollFault> {};

TEST_P(ChildPoll, VariablesThroughOneFaultyQuery) {
    VariableForm w(link());
    w.Timer1->stop();
    // The log is passed as a function, so the helper reads the commands sent up to each call, not
    // a copy made now.
    auto device = testsupport::VariablesDevice(tcl, 0, 100, [this] { return commands(); });
    device.faulty = "V 5";
    device.faultyBox = 5;
    testsupport::RunOneFaultyQuery(*ui, GetParam(), testsupport::VariablesWindow(w, 100), device);
}

TEST_P(ChildPoll, ThreadsThroughOneFaultyQuery) {
    MultiThread w(link());
    auto window = testsupport::ThreadsWindow(w);
    w.Timer1->stop();
    auto device = testsupport::ThreadsDevice(tcl, [this] { return commands(); });
    // This query sits in the middle of a tick, after SASTAT 0 and before thread 1's queries, so
    // there are neighbours on both sides to go on answering.
    device.faulty = "SPC 0";
    testsupport::RunOneFaultyQuery(*ui, GetParam(), window, device);
}

// Both tests run once for each entry of kChildPollFaults, so a fault added there is tried on both
// windows.
INSTANTIATE_TEST_SUITE_P(Faults, ChildPoll, ::testing::ValuesIn(testsupport::kChildPollFaults),
                         testsupport::ChildPollFaultName);

}  // namespace
