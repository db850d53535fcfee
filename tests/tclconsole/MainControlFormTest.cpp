// The main window on a simulated ZRN-TC-L: its start-up in each end state, the status poll, the
// controls' frames, the device switch and About.
#include <gmock/gmock.h>

#include <QSignalBlocker>
#include <QTest>

#include "platform/Sleep.h"
#include "tclconsole/MainControlForm.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PollFaults.h"
#include "tests/tclconsole/TclRig.h"

namespace {

using Strings = std::vector<std::string>;
using sim::FaultKind;
using tclrig::MakeFault;

struct MainWindow : tclrig::Fixture {
    std::unique_ptr<MainControlForm> load() {
        auto w = std::make_unique<MainControlForm>(start);
        w->Form_Load();
        return w;
    }
    std::unique_ptr<MainControlForm> loaded() {
        auto w = load();
        clearLog();
        return w;
    }
    commLink::LinkState start = tclrig::StartLink();  // the start window's choice
    void ticks(MainControlForm& w, int n) {
        for (int i = 0; i < n; ++i)
            w.Timer1_Timer();
    }
    // What the device answers to one command from now on.
    void answer(const std::string& command, const std::string& reply) {
        tcl->faults().add(MakeFault(FaultKind::Garbage, command, reply));
    }
};

std::string Text(QLineEdit* box) {
    return box->text().toStdString();
}

TEST_F(MainWindow, LoadOfALinkedDevice) {
    tcl->setFirmware(331);
    auto w = load();
    EXPECT_EQ(commands(), (Strings{"ID", "VER", "SYNC", "SYNP", "DN", "VER", "LTS", "SYNS", "HSPD", "LSPD",
                                   "ACC", "DEC"}));
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
    EXPECT_EQ(w->ID->text(), "Torqwell-TC");
    EXPECT_EQ(w->Version->text(), "V331");
    EXPECT_EQ(w->State().FirmwareVersion, 331);
    EXPECT_EQ(w->FirmwareVersionText, "331");
    EXPECT_EQ(w->State().ModelName, "ZRN-TC-L");
    EXPECT_EQ(w->State().CodeSpaceLines, "1275");
    EXPECT_TRUE(w->State().Open());
    EXPECT_FALSE(w->Loading);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->XSel->currentText(), "=");
    EXPECT_EQ(w->SelectedDeviceID->currentText(), "01");
    EXPECT_EQ(Text(w->MoveMode), "") << "not read yet";
    EXPECT_EQ(Text(w->Decel), "300");
}

TEST_F(MainWindow, FirmwareGateOfTx) {
    for (auto [firmware, enabled] : {std::pair{326, false}, {327, true}}) {
        tcl->setFirmware(firmware);
        auto w = loaded();
        EXPECT_EQ(w->Command10->isEnabled(), enabled) << firmware;
        if (enabled)
            ui->expectMessage("Error Changing Position! ?T1000");  // no move under way
        w->Command10->click();
        EXPECT_EQ(commands(), enabled ? Strings{"T1000"} : Strings{}) << firmware;
    }
}

// A position that is no number: refused, nothing sent, and the box shows what the device has.
TEST_F(MainWindow, ARefusedSyncLeavesTheBoxAsItWas) {
    auto w = loaded();
    w->SyncPos->setText("5@09J+");
    for (bool was : {false, true}) {
        {
            const QSignalBlocker quiet(w->SyncEnable);
            w->SyncEnable->setChecked(was);
        }
        clearLog();
        ui->expectMessage("Sync Pos: \"5@09J+\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
        QTest::mouseClick(w->SyncEnable, Qt::LeftButton);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(w->SyncEnable->isChecked(), was);
    }
}

TEST_F(MainWindow, LatchAndSyncStateFromTheDeviceSendNothing) {
    tcl->command("SYNC=3");
    tcl->command("LT=1");
    tcl->command("SYNO");
    auto w = load();
    EXPECT_TRUE(w->EnableLatch->isChecked());
    EXPECT_TRUE(w->SyncEnable->isChecked());
    EXPECT_EQ(w->XSel->currentText(), ">");
    EXPECT_EQ(commands().size(), 12u);
}

TEST_F(MainWindow, ASilentDevicePollsOnlyItsIdentity) {
    tcl->faults().add(MakeFault(FaultKind::Silence, "*"));
    tcl->setFirmware(326);
    ui->expectMessage("No Communication with device!");
    auto w = load();
    EXPECT_EQ(Text(w->ComStatusDisplay), "Error!");
    EXPECT_EQ(w->ID->text(), "???");
    EXPECT_EQ(w->Version->text(), "???");
    EXPECT_EQ(Text(w->SyncPos), "0");
    EXPECT_TRUE(w->Timer1->isActive());
    clearLog();
    ticks(*w, 2);
    EXPECT_EQ(commands(), Strings{}) << "within the second of the failure";
    for (int i = 0; i < 2; ++i) {  // once a second
        platform::Sleep(1000);
        ticks(*w, 1);
    }
    EXPECT_EQ(commands(), (Strings{"ID", "ID"}));
    EXPECT_EQ(Text(w->ComStatusDisplay), "Error");
    // The device answers again: the tick that sees it links, the next one polls from group 1.
    tcl->faults().clear();
    clearLog();
    platform::Sleep(1000);
    ticks(*w, 1);
    EXPECT_EQ(commands(), (Strings{"ID", "VER", "SYNC", "SYNP"}));
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
    EXPECT_EQ(w->Version->text(), "V326");
    EXPECT_EQ(w->State().FirmwareVersion, 326);  // the gates follow the device found
    EXPECT_FALSE(w->Command10->isEnabled());
    clearLog();
    ticks(*w, 2);
    EXPECT_EQ(commands(), (Strings{"AR", "EX", "PX", "SPC", "AR", "EX", "PX", "SPC", "DX", "PS"}));
}

// A connect refused on an identity reply of another form: the identity is asked for again once a
// second, not on every tick, and the link comes back with the device.
TEST_F(MainWindow, ARefusedIdentityIsAskedForOnceASecond) {
    const std::pair<FaultKind, const char*> replies[] = {
        {FaultKind::ErrorReply, ""}, {FaultKind::Garbage, ""}, {FaultKind::Garbage, "ZRN-HV"}};
    for (const auto& [kind, text] : replies) {
        SCOPED_TRACE(text);
        tcl->faults().clear();
        tcl->faults().add(MakeFault(kind, "ID", text));
        ui->expectMessage("No Communication with device!");
        auto w = loaded();
        testsupport::TickFor([&w] { w->Timer1_Timer(); }, 5000);
        const Strings sent = commands();
        const auto identities = std::count(sent.begin(), sent.end(), "ID");
        EXPECT_GE(identities, 3);
        EXPECT_LE(identities, 5);
        EXPECT_EQ(w->Timer1->interval(), 100) << "no spinning meanwhile";
        tcl->faults().clear();
        platform::Sleep(1000);
        w->Timer1_Timer();
        EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
        EXPECT_EQ(w->Timer1->interval(), 1);
    }
}

// One poll query keeps failing while the rest of the device answers: no message box, the status says
// the link works, the failing query is asked once a second while the others go on at the poll's pace,
// a tick waits one time-out at most, and the box is read again when the fault ends.
class TclPartialFault : public MainWindow, public ::testing::WithParamInterface<testsupport::PollFault> {};

TEST_P(TclPartialFault, OnThePositionQuery) {
    const testsupport::PollFault fault = GetParam();
    auto w = loaded();
    ASSERT_EQ(tcl->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    tcl->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    long long longestTick = 0;
    int lostTicks = 0;
    const long long start = clock->nowMs();
    for (int i = 0; i < 100; ++i) {  // ten seconds of ticks and more
        platform::Sleep(100);
        const long long before = clock->nowMs();
        w->Timer1_Timer();
        longestTick = std::max<long long>(longestTick, clock->nowMs() - before);
        if (Text(w->ComStatusDisplay) != "Successful")
            ++lostTicks;
    }
    const long long seconds = (clock->nowMs() - start) / 1000;
    EXPECT_TRUE(ui->messages().empty());
    testsupport::ExpectOnlyTheQueryFailed(fault, "PX", "EX", commands(), seconds, longestTick, lostTicks);
    tcl->faults().clear();
    for (int i = 0; i < 20; ++i) {
        platform::Sleep(100);
        w->Timer1_Timer();
    }
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
    EXPECT_EQ(Text(w->Pos), "4321");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TclPartialFault, ::testing::ValuesIn(testsupport::kPollFaults),
                         testsupport::PollFaultName);

// The position query fails from the start: its box shows no value it never read, and every other box
// what the device said.
TEST_P(TclPartialFault, FromTheStartNoBoxShowsAValueNeverRead) {
    const testsupport::PollFault fault = GetParam();
    ASSERT_EQ(tcl->command("PX=4321"), "OK");
    tcl->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    ui->allowAnyMessages();
    auto w = load();
    for (int i = 0; i < 30; ++i) {
        platform::Sleep(100);
        w->Timer1_Timer();
    }
    const bool answered = std::string(fault.kind) == "lf";  // a number and a line feed is a number
    if (std::string(fault.kind).rfind("delay", 0) == 0) {
        EXPECT_EQ(Text(w->Pos), "");  // a late reply holds the line: the rest is read as it can be
        return;
    }
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
    EXPECT_EQ(Text(w->Pos), answered ? "4321" : "");
    EXPECT_EQ(Text(w->Enc), "0");
    EXPECT_EQ(Text(w->Stat), "IDLE");
    EXPECT_EQ(Text(w->LatchStat), "OFF");
    EXPECT_EQ(Text(w->ProgStatus), "Idle");
    EXPECT_EQ(Text(w->MoveMode), "ABS");
}

TEST_F(MainWindow, APortThatIsNotThereLeavesTheWindowWithoutPolling) {
    start.SerialPortNumber = 7;
    ui->expectMessage(
        "Communication port not available!  Please select available communication port and try again.");
    auto w = load();
    EXPECT_EQ(Text(w->ComStatusDisplay), "Invalid Port");
    EXPECT_FALSE(w->SelectedDeviceID->isEnabled());
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->Loading);
    EXPECT_EQ(w->ID->text(), "???");
}

TEST_F(MainWindow, AVersionOrAddressReplyTheLoadCannotTakeFailsIt) {
    for (const char* command : {"VER", "DN"}) {
        tcl->faults().clear();
        answer(command, "?");
        ui->expectMessage(::testing::StartsWith("Communication port not available!"));
        auto w = load();
        EXPECT_EQ(Text(w->ComStatusDisplay), "Invalid Port") << command;
        EXPECT_FALSE(w->State().Open());
    }
}

TEST_F(MainWindow, PollGroupsInOrder) {
    auto w = loaded();
    ticks(*w, 9);
    const Strings every = {"AR", "EX", "PX", "SPC"};
    const std::vector<Strings> groups = {{},
                                         {"DX", "PS"},
                                         {"LTP", "LTE"},
                                         {"LTS", "SYNS", "CUR"},
                                         {"MST", "SLS"},
                                         {"DI", "DO"},
                                         {"SASTAT"},
                                         {"SCV", "EO", "EO", "MM"},  // the box follows: its click reads
                                         {}};
    Strings expected;
    for (const auto& g : groups) {
        expected.insert(expected.end(), every.begin(), every.end());
        expected.insert(expected.end(), g.begin(), g.end());
    }
    EXPECT_EQ(commands(), expected);
}

TEST_F(MainWindow, MotorStatusAndCodeTexts) {
    struct Case {
        const char* mst;
        const char* stat;
        bool home, posLim;
    } cases[] = {
        {"130", "+LIM ERR", false, false}, {"5", "DECEL", false, false},     {"40", "IDLE", true, true},
        {"1", "CONST", false, false},      {"64", "-LIM ERR", false, false},
    };
    auto w = loaded();
    for (const Case& c : cases) {
        tcl->faults().clear();
        answer("MST", c.mst);
        w->AuxPhase = 5;
        ticks(*w, 1);
        EXPECT_EQ(Text(w->Stat), c.stat) << c.mst;
        EXPECT_EQ(w->Home->isLit(), c.home) << c.mst;
        EXPECT_EQ(w->PosLim->isLit(), c.posLim) << c.mst;
    }
    struct Code {
        const char* query;
        int group;
        const char* reply;
        QLineEdit* box;
        const char* shown;
    } codes[] = {
        {"SLS", 5, "12", w->PosicheckStatus, "NA"},  {"SLS", 5, "14", w->PosicheckStatus, "NA"},
        {"LTS", 4, "3", w->LatchStat, "3"},          {"LTS", 4, "1", w->LatchStat, "WAITING"},
        {"SASTAT", 7, "2", w->ProgStatus, "Paused"}, {"SASTAT", 7, "3", w->ProgStatus, "Paused"},
        {"MM", 8, "1", w->MoveMode, "INC"},          {"MM", 8, "7", w->MoveMode, "ABS"},
    };
    for (const Code& c : codes) {
        tcl->faults().clear();
        answer(c.query, c.reply);
        w->AuxPhase = c.group;
        ticks(*w, 1);
        EXPECT_EQ(Text(c.box), c.shown) << c.query << " " << c.reply;
    }
}

TEST_F(MainWindow, InputAndOutputLamps) {
    auto w = loaded();
    answer("DI", "33");
    answer("DO", "5");
    w->AuxPhase = 6;
    ticks(*w, 1);
    EXPECT_TRUE(w->In[0]->isLit());
    EXPECT_FALSE(w->In[1]->isLit());
    EXPECT_TRUE(w->In[5]->isLit());
    EXPECT_TRUE(w->DO1->isLit());
    EXPECT_FALSE(w->DO2->isLit());
    EXPECT_TRUE(w->DO3->isLit());
}

// A reply that is no number is an answer of another form: its box stays as it was, the rest of the
// tick goes on, and the next tick runs the next group.
TEST_F(MainWindow, ARefusedReplyLeavesItsBoxAndTheTickGoesOn) {
    auto w = loaded();
    w->Stat->setText("CONST");
    answer("MST", "?MST");
    w->AuxPhase = 5;
    ticks(*w, 2);
    EXPECT_EQ(Text(w->Stat), "CONST");
    EXPECT_EQ(Text(w->PosicheckStatus), "IDLE");
    EXPECT_EQ(w->AuxPhase, 7);
    EXPECT_EQ(commands(),
              (Strings{"AR", "EX", "PX", "SPC", "MST", "SLS", "AR", "EX", "PX", "SPC", "DI", "DO"}));
    EXPECT_TRUE(w->State().Open());
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
}

TEST_F(MainWindow, AutoResponseLines) {
    auto w = loaded();
    // Auto-response off in the device: a "$" reply is asked again.
    tcl->faults().add(MakeFault(FaultKind::Garbage, "PX", "$01P77", 1));
    ticks(*w, 1);
    EXPECT_FALSE(w->AutoResponseOn);
    EXPECT_EQ(commands(), (Strings{"AR", "EX", "PX", "PX", "SPC"}));
    EXPECT_EQ(Text(w->Pos), "0");
    // On: a line that is not the device's own is filtered, the reply taken after its "P"; a line whose
    // only "P" is its last character waits for the next line.
    tcl->command("AR=1");
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Garbage, "PX", "$1P77", 1));
    tcl->faults().add(MakeFault(FaultKind::Garbage, "EX", "$01STO", 1));
    ticks(*w, 1);
    EXPECT_TRUE(w->AutoResponseOn);
    EXPECT_EQ(commands(), (Strings{"AR", "EX", "EX", "PX", "SPC", "DX", "PS"}));
    EXPECT_EQ(Text(w->Pos), "77");
}

// A query answered by "$" lines for good is asked a bounded number of times in a tick; its box keeps
// what it showed.
TEST_F(MainWindow, AutoResponseLinesForGoodAreBoundedInATick) {
    auto w = loaded();
    ticks(*w, 1);
    const QString shown = w->Pos->text();
    clearLog();
    tcl->faults().add(MakeFault(FaultKind::Garbage, "PX", "$01P77", 100000));
    w->AuxPhase = 1;
    ticks(*w, 1);
    const Strings sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PX"), 1 + modTcl::kAutoResponseLinesMax);
    EXPECT_EQ(w->Pos->text(), shown);
}

// The device's own line at a motion's end comes in front of its next reply: it is dropped and the
// reply that follows it is the answer, whatever command it came with.
TEST_F(MainWindow, TheDevicesAutoResponseLineIsNeverTakenForAReply) {
    auto w = loaded();
    tcl->command("AR=1");
    ticks(*w, 1);
    ASSERT_TRUE(w->AutoResponseOn);
    for (const char* motion : {"X250", "J+"}) {
        SCOPED_TRACE(motion);
        tcl->command(motion);
        if (std::string(motion) == "J+")
            tcl->command("STOP");
        clock->advance(60000);  // the motion ends: its line waits for the next frame
        clearLog();
        w->AuxPhase = 1;  // no group queries
        ticks(*w, 1);
        EXPECT_TRUE(w->AutoResponseOn) << "the AR reply was its own";
        EXPECT_EQ(commands(), (Strings{"AR", "EX", "PX", "SPC"}));
        EXPECT_EQ(Text(w->Pos), tcl->command("PX"));
    }
}

TEST_F(MainWindow, EnableFromThePollSendsOnlyTheQuery) {
    auto w = loaded();
    w->EnableStat->setChecked(false);
    clearLog();
    w->AuxPhase = 8;
    ticks(*w, 1);  // the device reports 1
    EXPECT_TRUE(w->EnableStat->isChecked());
    EXPECT_EQ(commands(), (Strings{"AR", "EX", "PX", "SPC", "SCV", "EO", "EO", "MM"}));
}

TEST_F(MainWindow, ButtonFrames) {
    struct Case {
        QPushButton* MainControlForm::*button;
        Strings sent;
    } cases[] = {
        {&MainControlForm::JOGP, {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "J+"}},
        {&MainControlForm::RSTOP, {"STOP"}},
        {&MainControlForm::ISTOP, {"ABORT"}},
        {&MainControlForm::ZHOMEMINUS, {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "ZH-"}},
        {&MainControlForm::Command5, {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "PX=-25"}},
        {&MainControlForm::ResetEnc, {"HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "EX=0"}},
        {&MainControlForm::clear, {"CLR"}},
        {&MainControlForm::Command8, {"SSPDM=0"}},
        {&MainControlForm::Command9, {"ACC=1000", "SSPD1000"}},
        {&MainControlForm::RunProg, {"SR=1"}},
        {&MainControlForm::StopProg, {"SR=0", "ABORT"}},
        {&MainControlForm::RunOnBootOn, {"SLOAD=1", "SLOAD"}},
        {&MainControlForm::Datum, {"MM", "HSPD=1000", "LSPD=300", "ACC=300", "DEC=300", "X0"}},
    };
    auto w = loaded();
    w->SetPosition->setText(" -25 ");
    for (const Case& c : cases) {
        clearLog();
        (w.get()->*c.button)->click();
        EXPECT_EQ(commands(), c.sent) << ((w.get()->*c.button)->objectName().toStdString());
    }
    w->State().ExchangeFailed();
    clearLog();
    for (const Case& c : cases)
        (w.get()->*c.button)->click();
    EXPECT_EQ(commands(), (Strings{"SLOAD=1", "SLOAD"}));  // run on boot acts unlinked too
}

// A box text goes into its command only as a number of its field: "@" never frames a second command.
TEST_F(MainWindow, ABoxThatHoldsNoNumberSendsNothing) {
    auto w = loaded();
    struct Case {
        QLineEdit* MainControlForm::*box;
        QPushButton* MainControlForm::*button;
        const char* field;
    } cases[] = {
        {&MainControlForm::SetPosition, &MainControlForm::abs, "Position"},
        {&MainControlForm::SetPosition, &MainControlForm::Command5, "Position"},
        {&MainControlForm::SetPosition, &MainControlForm::Command6, "Position"},
        {&MainControlForm::SetPosition, &MainControlForm::Command10, "Position"},
        {&MainControlForm::SSPDAcc, &MainControlForm::Command9, "Accel"},
        {&MainControlForm::SSPDX, &MainControlForm::Command9, "Speed"},
    };
    for (const Case& c : cases) {
        for (const char* text : {"100@09J+", "abc", "", "99999999999"}) {
            QLineEdit* box = w.get()->*c.box;
            const QString before = box->text();
            box->setText(text);
            clearLog();
            ui->expectMessage(std::string(c.field) + ": \"" + text +
                              "\" is not a number from -2147483648 to 2147483647. Nothing was sent.");
            (w.get()->*c.button)->click();
            EXPECT_TRUE(commands().empty()) << c.field << " " << text;
            box->setText(before);
        }
    }
}

TEST_F(MainWindow, SpeedAndPositionReplies) {
    auto w = loaded();
    answer("SSPD1000", "?SSPD");
    ui->expectMessage("Error Setting Speed! ?SSPD");
    w->Command9->click();
    answer("T1000", "?T");
    ui->expectMessage("Error Changing Position! ?T");
    w->Command10->click();
}

TEST_F(MainWindow, OutputToggleReadsTheDevice) {
    auto w = loaded();
    tcl->command("DO2=1");
    QTest::mouseClick(w->DOSet2, Qt::LeftButton);
    EXPECT_EQ(commands(), (Strings{"DO2", "DO2=0"}));
}

TEST_F(MainWindow, DeviceSwitch) {
    auto other = addDevice(1, "07", 9600);
    other->setFirmware(322);
    auto w = loaded();
    w->SelectedDeviceID->setCurrentText("07");
    EXPECT_EQ(w->State().DeviceAddress, "07");
    EXPECT_EQ(Text(w->ComStatusDisplay), "Successful");
    EXPECT_EQ(w->State().FirmwareVersion, 322);  // gates and About follow the device now linked
    EXPECT_FALSE(w->Command10->isEnabled());
    ui->expectMessage(::testing::HasSubstr(" - Deceleration support [DEC,EDEC]"));
    w->Help->click();
    ui->expectMessage("No Communication with the device at address 09");
    w->SelectedDeviceID->setCurrentText("09");
    EXPECT_EQ(w->State().DeviceAddress, "09");
    EXPECT_FALSE(w->State().Open());
    EXPECT_EQ(w->ID->text(), "???");
    clearLog();
    w->Help->click();  // unlinked: nothing
    platform::Sleep(1000);  // the device is asked again once a second
    ticks(*w, 1);
    EXPECT_EQ(frames(), (Strings{"@09ID\r"}));
}

// A switch to a device that gives the identity but no version of this model's form: it is not taken,
// and the version label does not keep the earlier device's.
TEST_F(MainWindow, DeviceSwitchToAVersionNotOfThisModelsForm) {
    struct Case {
        const char* name;
        FaultKind kind;
        const char* text;
    } cases[] = {{"error", FaultKind::ErrorReply, ""},
                 {"empty", FaultKind::EmptyReply, ""},
                 {"junk", FaultKind::Garbage, ""},
                 {"another form", FaultKind::Garbage, "3.22"},
                 {"silence", FaultKind::Silence, ""}};
    auto other = addDevice(1, "07", 9600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tcl->setFirmware(331);
        other->faults().clear();
        other->faults().add(MakeFault(c.kind, "VER", c.text));
        auto w = loaded();
        ASSERT_EQ(w->Version->text(), "V331");
        ui->expectMessage("No Communication with the device at address 07");
        w->SelectedDeviceID->setCurrentText("07");
        EXPECT_EQ(w->State().DeviceAddress, "07");
        EXPECT_EQ(Text(w->ComStatusDisplay), "Error");
        EXPECT_EQ(w->Version->text(), "???");
        EXPECT_EQ(w->State().FirmwareVersion, 331);
        EXPECT_FALSE(w->State().Open());
    }
}

}  // namespace
