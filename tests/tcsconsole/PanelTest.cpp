// The ZRN-TC-S main panel: what each control sends.
#include <gmock/gmock.h>

#include "common/core/CommandText.h"
#include "tests/tcsconsole/TcsRig.h"

using Frames = std::vector<std::string>;

namespace {

// Drives the main window against one simulated device at address 01 and checks, in order, the
// commands its controls send. The constructor adds the device before it loads the window, then
// clears the log so that traffic from loading stays out of the results. A test sets the boxes,
// queues the message or question it expects, clicks inside after() and compares the returned list.
// An empty list is a result too: it shows that a refused click sent nothing.
class TcsPanel : public tcsrig::Fixture {
  protected:
    TcsPanel() {
        device = addDevice("01", 9600, 322);
        main = loadMain();
        clearLog();
    }
    // Clearing first limits the result to what this action sent, so a poll or click made earlier
    // in the test does not count.
    Frames after(const std::function<void()>& action) {
        clearLog();
        action();
        return commands();
    }
    std::shared_ptr<sim::TcsDevice> device;
    // Declared after device, so it is destroyed first and the window goes while the fixture still
    // holds its device.
    std::unique_ptr<MainControlForm> main;
};

TEST_F(TcsPanel, EachButtonSendsItsCommands) {
    main->SetPosition->setText("2500");
    main->SetSpeed->setText("1500.5");
    // The speed box holds 1500.5 but a move sends a whole number: the half goes to the even
    // neighbour, 1500. The 300 is what the acceleration box holds after loading.
    const Frames profile = {"HSPD=1500", "ACC=300"};
    auto moved = [&](const char* command) {
        Frames f = profile;
        f.push_back(command);
        return f;
    };
    // Moves and the three reset buttons send speed and acceleration first; stops, modes and the
    // other writes go out alone. So ResetEnc sends EX=0 after the profile, while Command6 sends a
    // bare EX=2500 from the position box. SSPD passes 1500.5 on as typed, without the rounding
    // that HSPD gets.
    const std::pair<QPushButton*, Frames> cases[] = {
        {main->JOGP, moved("J+")},
        {main->JOGN, moved("J-")},
        {main->HOMEP, moved("H+")},
        {main->HOMEN, moved("H-")},
        {main->LHOMEPLUS, moved("L+")},
        {main->LHOMEMINUS, moved("L-")},
        {main->HLHOMEPLUS, moved("HL+")},
        {main->HLHOMEMINUS, moved("HL-")},
        {main->ZHOMEPLUS, moved("ZH+")},
        {main->ZHOMEMINUS, moved("ZH-")},
        {main->Command4, moved("Z+")},
        {main->Command3, moved("Z-")},
        {main->ABS, moved("X2500")},
        {main->ResetEnc, moved("EX=0")},
        {main->ResetEncoder, moved("EX=0")},
        {main->ResetPos, moved("PX=0")},
        {main->RSTOP, {"STOP"}},
        {main->ISTOP, {"ABORT"}},
        {main->ABSMode, {"ABS"}},
        {main->INCMode, {"INC"}},
        {main->clear, {"CLR"}},
        {main->Command6, {"EX=2500"}},
        {main->Command7, {"PX=2500"}},
        {main->SSPD, {"SSPD1500.5"}},
        {main->EnableOn, {"EO=1"}},
        {main->EnableOff, {"EO=0"}},
        {main->RunProg, {"SR=1"}},
        {main->PauseProg, {"SR=2"}},
        {main->ContProg, {"SR=3"}},
        {main->StopProg, {"SR=0", "ABORT"}},
        {main->RunOnBootOn, {"SLOAD=1", "SLOAD"}},
        {main->RunOnBootOff, {"SLOAD=0", "SLOAD"}},
        {main->OnScurve, {"SCV=1"}},
        {main->OffScurve, {"SCV=0"}},
    };
    for (const auto& [button, expected] : cases) {
        // The poll runs outside after(), which then clears its queries from the log. OffScurve
        // comes next in the table and finds the state already read.
        if (button == main->OnScurve)
            main->Timer1_Timer();  // the S-curve buttons act only on a state read as IDLE
        EXPECT_EQ(after([&] { click(button); }), expected) << button->objectName().toStdString();
        // Given to the simulated device directly, not through the panel, so that motion started by
        // one button does not carry over into the next case.
        device->command("ABORT");
    }
}

// A state never read is not taken for IDLE: the S-curve buttons send nothing.
TEST_F(TcsPanel, SCurveWaitsForAStateRead) {
    for (QPushButton* button : {main->OnScurve, main->OffScurve}) {
        // Queued on each pass, because both buttons must show the message themselves.
        ui->expectMessage("Cannot set while running!");
        EXPECT_EQ(after([&] { click(button); }), Frames{}) << button->objectName().toStdString();
    }
}

TEST_F(TcsPanel, EmptySpeedBoxesTakeTheirDefaults) {
    main->SetSpeed->clear();
    main->Accel->clear();
    // The defaults are sent and also written back into the boxes: an empty speed becomes 0, an
    // empty acceleration 100.
    EXPECT_EQ(after([&] { click(main->JOGP); }), (Frames{"HSPD=0", "ACC=100", "J+"}));
    EXPECT_EQ(main->SetSpeed->text(), "0");
    EXPECT_EQ(main->Accel->text(), "100");
    // Halves go to the even number, so 2501.5 gives 2502 where 1500.5 gave 1500. ACC stays 100
    // because the box now holds the default written back by the first click.
    main->SetSpeed->setText("2501.5");
    EXPECT_EQ(after([&] { click(main->JOGN); }), (Frames{"HSPD=2502", "ACC=100", "J-"}));
}

TEST_F(TcsPanel, ABoxThatHoldsNoNumberStopsTheMoveButNotTheStop) {
    main->Accel->setText("fast");
    ui->expectMessage("Accel: \"fast\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    EXPECT_TRUE(after([&] { click(main->JOGP); }).empty());
    // The acceleration box still holds "fast" here: a stop must go out whatever the boxes contain.
    EXPECT_EQ(after([&] { click(main->RSTOP); }), Frames{"STOP"});
}

// A box text goes into a numeric command only as a number: one that would frame a second command is
// named and nothing is sent.
TEST_F(TcsPanel, APositionOrSpeedThatIsNoNumberSendsNothing) {
    const std::pair<QPushButton*, const char*> buttons[] = {
        {main->ABS, "Position"}, {main->Command6, "Position"}, {main->Command7, "Position"}};
    // Three ways to fail: digits followed by a second addressed command, a text that does not
    // start as a number, and a plain number above 2147483647.
    for (const char* text : {"100@09J+", "x1", "99999999999"}) {
        main->SetPosition->setText(QString::fromLatin1(text));
        for (const auto& [button, field] : buttons) {
            ui->expectMessage(std::string(field) + ": \"" + commandText::Quoted(text) +
                              "\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
            EXPECT_TRUE(after([&] { click(button); }).empty()) << text;
        }
    }
    main->SetSpeed->setText("100@09J+");
    ui->expectMessage("High Speed: \"100@09J+\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
    EXPECT_TRUE(after([&] { click(main->SSPD); }).empty());
    // Blanks around the number are accepted, and 2500.5 goes to the even 2500.
    main->SetPosition->setText(" 2500.5 ");
    EXPECT_EQ(after([&] { click(main->Command7); }), Frames{"PX=2500"});
    main->SetSpeed->setText("1500.5");
    EXPECT_EQ(after([&] { click(main->SSPD); }), Frames{"SSPD1500.5"});  // as typed, once it is a number
}

TEST_F(TcsPanel, DatumKeepsTheMoveMode) {
    device->command("INC");
    // MM asks for the current mode. X0 means "go to zero" only in absolute mode, so in INC the
    // panel switches to ABS for the move and restores INC afterwards. In ABS neither switch is
    // sent.
    EXPECT_EQ(after([&] { click(main->Datum); }), (Frames{"MM", "ABS", "HSPD=1000", "ACC=300", "X0", "INC"}));
    device->command("ABS");
    EXPECT_EQ(after([&] { click(main->Datum); }), (Frames{"MM", "HSPD=1000", "ACC=300", "X0"}));
}

TEST_F(TcsPanel, SCurveButtonsRefuseWhileMoving) {
    // The guard goes by the text of this label, so the test can set the state here without a poll.
    main->Stat->setText("MOVING");
    ui->expectMessage("Cannot set while running!");
    EXPECT_TRUE(after([&] { click(main->OnScurve); }).empty());
    main->Stat->setText("IDLE");
    // The device answers SCV=0 with an error, which must reach the user as a message.
    device->faults().add(testsupport::MakeFault(sim::FaultKind::ErrorReply, "SCV=0", 1));
    ui->expectMessage("Error Setting Scurve!");
    click(main->OffScurve);
    // Unticked first because the click flips the box before the command is chosen: the box ends up
    // ticked and SCV=1 goes out.
    main->Scurve->setChecked(false);
    EXPECT_EQ(after([&] { click(main->Scurve); }), Frames{"SCV=1"});
}

TEST_F(TcsPanel, TogglesReadTheDeviceFirstAndWriteNothingAfterAFailedRead) {
    // Each click asks for the output's present value and writes the opposite, so two clicks give
    // DO2=1 and then DO2=0.
    EXPECT_EQ(after([&] { main->DOSet_Click(2); }), (Frames{"DO2", "DO2=1"}));
    EXPECT_EQ(after([&] { main->DOSet_Click(2); }), (Frames{"DO2", "DO2=0"}));
    EXPECT_EQ(after([&] { click(main->EnableLatch); }), (Frames{"LTS", "LT=1"}));
    EXPECT_EQ(after([&] { click(main->EnableLatch); }), (Frames{"LTS", "LT=0"}));
    device->command("EO=0");
    main->EnableStat->setChecked(false);
    EXPECT_EQ(after([&] { click(main->EnableStat); }), (Frames{"EO", "EO=1"}));  // ticked now
    EXPECT_EQ(after([&] { click(main->EnableStat); }), (Frames{"EO", "EO=0"}));
    // Without an answer there is no value to invert, so the query must be the only command sent.
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "DO3", 1));
    EXPECT_EQ(after([&] { main->DOSet_Click(3); }), Frames{"DO3"});
    device->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "EO", 1));
    EXPECT_EQ(after([&] { click(main->EnableStat); }), Frames{"EO"});
    EXPECT_EQ(after([&] { main->DOSet_Click(1); }),
              (Frames{"DO1", "DO1=1"}));  // the link may be down: it still sends
}

TEST_F(TcsPanel, TheInPositionLabelSetsTheOutputWord) {
    EXPECT_EQ(after([&] { main->d1_Click(); }), Frames{"DO=1"});
    // The lamp alone picks the value: unlit sends DO=1, lit sends DO=0. Unlike DOSet_Click, no
    // query comes first.
    main->InPosDO->setLit(true);
    EXPECT_EQ(after([&] { main->d1_Click(); }), Frames{"DO=0"});
}

TEST_F(TcsPanel, SyncSendsModePositionAndState) {
    main->SyncLessThan->setChecked(true);
    main->SyncPos->setText("200");
    main->SyncEnable->setChecked(false);
    // Mode and position go out before SYNO, so the output is not switched on with an old
    // condition. Switching off sends the same two first, then SYNF.
    EXPECT_EQ(after([&] { click(main->SyncEnable); }), (Frames{"SYNC=2", "SYNP=200", "SYNO"}));
    EXPECT_EQ(after([&] { click(main->SyncEnable); }), (Frames{"SYNC=2", "SYNP=200", "SYNF"}));
}

// A position that is no number: refused, nothing sent, and the box shows what the device has.
TEST_F(TcsPanel, ARefusedSyncLeavesTheBoxAsItWas) {
    main->SyncPos->setText("5@09J+");
    // Both starting states are tried because the click has already flipped the box when the text
    // is refused, so it has to be put back: false to true to false, and the reverse.
    for (bool was : {false, true}) {
        main->SyncEnable->setChecked(was);
        ui->expectMessage("Sync Pos: \"5@09J+\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
        EXPECT_EQ(after([&] { click(main->SyncEnable); }), Frames{});
        EXPECT_EQ(main->SyncEnable->isChecked(), was);
    }
}

TEST_F(TcsPanel, TheTerminalBoxSendsToItsAddressAndRecallsWithF1) {
    main->DeviceIDComboTerminal->setCurrentText("01");
    main->SendTerminalText->setText("VER");
    QTest::keyClick(main->SendTerminalText, Qt::Key_Return);
    // frames() gives the whole frame, with "@", the two-digit address and the closing carriage
    // return, where commands() gives the bare command.
    EXPECT_EQ(frames(), Frames{"@01VER\r"});
    EXPECT_EQ(main->ReceiveTerminalText->text(), "V322");
    EXPECT_EQ(main->SendTerminalText->text(), "");
    // Sending emptied the box, so the text that F1 brings back comes from the remembered command.
    QTest::keyClick(main->SendTerminalText, Qt::Key_F1);
    EXPECT_EQ(main->SendTerminalText->text(), "VER");
    EXPECT_EQ(main->PanelPreviousCommand(), "VER");
    main->DeviceIDComboTerminal->setCurrentText("00");
    clearLog();
    main->SendTerminalText->setText("STOP");
    QTest::keyClick(main->SendTerminalText, Qt::Key_Return);
    // Address 00 goes to all devices at once, so the box shows a fixed text instead of a reply.
    EXPECT_EQ(frames(), std::vector<std::string>{"@00STOP\r"});
    EXPECT_EQ(main->ReceiveTerminalText->text(), "BROADCAST SENT!");
}

TEST_F(TcsPanel, CloseUnloadsTheWindowAndItsPort) {
    main->show();
    click(main->Command2);
    EXPECT_FALSE(portOpen(1));
}

// The program text goes with the window: typed edits are not lost without a question.
TEST_F(TcsPanel, CloseWithAnUnsavedProgramAsksFirst) {
    main->show();
    // Real key presses are needed here, since they mark the text as changed by the user.
    QTest::keyClicks(main->OrgProgram, "X100");
    // Answering no must leave both the window and its port open. The yes further down closes both.
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", false);
    click(main->Command2);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(portOpen(1));
    ui->expectQuestion("The program text has changes that were not saved. Discard them?", true);
    main->close();  // the title bar
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(portOpen(1));
}

}  // namespace
