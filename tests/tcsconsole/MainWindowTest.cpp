// The ZRN-TC-S main window on the in-process line: its exchange, load, poll and device switch.
#include <gmock/gmock.h>

#include "platform/Sleep.h"
#include "sim/TclDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PollFaults.h"
#include "tests/tcsconsole/TcsRig.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Frames = std::vector<std::string>;

namespace {

class TcsMain : public tcsrig::Fixture {
  protected:
    std::string status(const MainControlForm& m) const { return m.ComStatusDisplay->text().toStdString(); }
    std::string colour(const MainControlForm& m) const {
        const QString sheet = m.ComStatusDisplay->styleSheet();
        return sheet.mid(sheet.indexOf("rgb")).chopped(1).toStdString();
    }
    // Replies the device gives instead of its own to one command.
    void answer(const std::shared_ptr<sim::TcsDevice>& d, const std::string& command,
                const std::string& reply, int times = 0) {
        sim::Fault f = testsupport::MakeFault(sim::FaultKind::ErrorReply, command, times);
        f.text = reply;
        d->faults().add(f);
    }
};

TEST_F(TcsMain, ExchangeWaitsFollowTheCommand) {
    addDevice();
    auto main = loadMain();
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"STORE", {200}}, {"STOREX", {}},  {"XSTORE", {}},      {"DN=TCQ01", {200}}, {"ZH+", {200}},
        {"SR=1", {200}},  {"V1SR", {200}}, {"ZSR", {200, 200}}, {"PX", {}},
    };
    for (const auto& [command, expected] : cases) {
        waits.clear();
        main->SendReceive(command);
        std::vector<int> fixed;
        for (int w : waits)
            if (w != 1)
                fixed.push_back(w);
        EXPECT_EQ(fixed, expected) << command;
    }
}

TEST_F(TcsMain, RepliesLoseTheirPrefixAndALoneCrIsAnEmptyReply) {
    auto d = addDevice();
    auto main = loadMain();
    d->setReplyPrefix(true);
    EXPECT_EQ(main->SendReceive("HSPD=2000"), "OK");
    d->setReplyPrefix(false);
    EXPECT_EQ(main->SendReceive("HSPD"), "2000");
    d->faults().add(testsupport::MakeFault(sim::FaultKind::EmptyReply, "PX", 1));
    std::string reply = "x";
    EXPECT_TRUE(main->Exchange("PX", reply));
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(main->LinkOpen());
}

TEST_F(TcsMain, AHundredEmptyReadsAreWaitedForTheHundredAndFirstIsATimeOut) {
    auto d = addDevice();
    auto main = loadMain();
    sim::Fault slow = testsupport::MakeFault(sim::FaultKind::Delay, "PX", 1);
    slow.delayMs = 100;
    d->faults().add(slow);
    EXPECT_EQ(main->SendReceive("PX"), "0");  // the position, after 100 empty reads
    EXPECT_TRUE(main->LinkOpen());
    slow.delayMs = 101;
    d->faults().add(slow);
    std::string reply;
    EXPECT_FALSE(main->Exchange("PX", reply));
    EXPECT_EQ(reply, "0");
    EXPECT_FALSE(main->LinkOpen());
    EXPECT_EQ(status(*main), "No Communication");
    EXPECT_EQ(colour(*main), "rgb(255, 0, 0)");
    EXPECT_EQ(main->ID->text(), "???");
    EXPECT_EQ(main->Version->text(), "???");
    EXPECT_TRUE(main->SyncEqual->isChecked());
    EXPECT_EQ(main->SyncPos->text(), "0");
}

// A port that fails at run time is closed and reported once; nothing more is written to it, the poll
// opens it again quietly at most once a second, and the console goes on when the device answers.
TEST_F(TcsMain, APortFailureIsReportedOnceAndThePortIsReopenedQuietly) {
    addDevice();
    auto main = loadMain("01");
    vanishPort(1);
    ui->expectMessage(StartsWith("Communication Error! "));
    main->Timer1_Timer();
    ui->verify();
    EXPECT_FALSE(main->ComPortStatus);
    EXPECT_FALSE(main->LinkOpen());
    EXPECT_FALSE(portOpen(1));
    EXPECT_EQ(status(*main), "Invalid Port");
    EXPECT_EQ(colour(*main), "rgb(128, 128, 128)");
    EXPECT_EQ(main->ID->text(), "???");
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_EQ(programEnds, 0);
    clearLog();
    for (int tick = 0; tick < 5; ++tick)
        main->Timer1_Timer();
    click(main->JOGP);
    platform::Sleep(1000);
    main->Timer1_Timer();  // the port is still gone: tried without a word
    restorePort(1);
    main->Timer1_Timer();  // not a second since that try
    EXPECT_TRUE(frames().empty());
    EXPECT_FALSE(portOpen(1));
    platform::Sleep(1000);
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"DN", "VER", "ID"}));
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_TRUE(main->ComPortStatus);
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(commands().front(), "PX") << "the poll goes on after the query that failed";
    platform::Sleep(1000);
    main->Timer1_Timer();
    EXPECT_EQ(commands().front(), "PX");
    EXPECT_EQ(commands().at(std::size(Frames{"PX", "EX", "MST", "EO"})), "CUR")
        << "asked again a second later";
    // The device answered in between, the failed query too: a second loss is reported again.
    vanishPort(1);
    ui->expectMessage(StartsWith("Communication Error! "));
    main->Timer1_Timer();
}

// A reply that comes after its exchange timed out is never read as the next command's: the device is
// found again at once and each box shows its own query's value.
TEST_F(TcsMain, ALateReplyIsNotTakenForTheNextCommand) {
    auto d = addDevice("05", 9600, 322);
    ASSERT_EQ(d->command("PX=777"), "OK");
    auto main = loadMain("05");
    sim::Fault late = testsupport::MakeFault(sim::FaultKind::Delay, "PX", 1);
    late.delayMs = 150;
    d->faults().add(late);
    main->Timer1_Timer();  // "PX" times out: one query failing is no lost link
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_FALSE(main->LinkOpen());
    platform::Sleep(1000);  // the late "777" arrives before the device is identified again
    main->Timer1_Timer();
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(main->ID->text(), "ZRN-TC-S Stepper Controller");
    EXPECT_EQ(main->Version->text(), "V322");
    main->Timer1_Timer();  // the poll goes on after "PX"
    main->Timer1_Timer();
    EXPECT_EQ(main->Pos->text(), "777");
    EXPECT_EQ(main->Current->text(), "500");
}

TEST_F(TcsMain, LoadIdentifiesTheDeviceAndReadsItsSettings) {
    auto d = addDevice("05");
    d->command("HSPD=2500");
    auto main = loadMain("05");
    EXPECT_EQ(frames(), (Frames{"@05DN\r", "@05VER\r", "@05ID\r", "@05DN\r", "@05HSPD\r", "@05ACC\r"}));
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(colour(*main), "rgb(0, 255, 0)");
    EXPECT_EQ(main->SelectedDeviceID->currentText(), "05");
    EXPECT_EQ(main->Version->text(), "V315");
    EXPECT_EQ(main->ID->text(), "ZRN-TC-S Stepper Controller");
    EXPECT_EQ(main->SetSpeed->text(), "2500");
    EXPECT_EQ(main->Accel->text(), "300");
    EXPECT_EQ(main->BaudText->text(), "9600");
    EXPECT_EQ(main->Link().FirmwareVersion, 315);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_TRUE(main->ComPortStatus);
}

TEST_F(TcsMain, LoadWithoutADeviceGoesIntoLostLinkMode) {
    ui->expectMessage("No Communication with device!");
    auto main = loadMain("03");
    EXPECT_EQ(frames(), Frames{"@03DN\r"});
    EXPECT_EQ(status(*main), "No Communication");
    EXPECT_EQ(main->ID->text(), "???");
    EXPECT_EQ(main->Link().FirmwareVersion, 0);
    EXPECT_FALSE(main->XThread->isEnabled());
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_TRUE(main->ComPortStatus);
}

TEST_F(TcsMain, LoadOnAPortThatDoesNotExist) {
    ui->expectMessage(
        "Communication port not available!  Please select available communication port and try again.");
    auto main = std::make_unique<MainControlForm>();
    main->ComPortNumber = 4;
    main->Form_Load();
    EXPECT_EQ(status(*main), "Invalid Port");
    EXPECT_EQ(colour(*main), "rgb(128, 128, 128)");
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_FALSE(main->ComPortStatus);
    EXPECT_EQ(main->ID->text(), "???");
}

// A connect refused on a name or version reply of another form: the device is looked for again once
// a second, not on every tick, and found when it answers as this model.
TEST_F(TcsMain, ARefusedIdentityIsLookedForOnceASecond) {
    auto d = addDevice();
    const std::pair<const char*, const char*> replies[] = {{"DN", "?DN"}, {"DN", "\x7f~%"}, {"VER", "?VER"}};
    for (const auto& [command, reply] : replies) {
        SCOPED_TRACE(reply);
        d->faults().clear();
        answer(d, command, reply);
        ui->expectMessage("No Communication with device!");
        auto main = loadMain();
        clearLog();
        testsupport::TickFor([&main] { main->Timer1_Timer(); }, 5000);
        const Frames sent = commands();
        const auto names = std::count(sent.begin(), sent.end(), "DN");
        EXPECT_GE(names, 3);
        EXPECT_LE(names, 5);
        d->faults().clear();
        platform::Sleep(1000);
        main->Timer1_Timer();
        EXPECT_EQ(status(*main), "Communication OK");
    }
}

TEST_F(TcsMain, AVersionThatTimesOutAtLoadIsALostLink) {
    auto d = addDevice();
    d->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "VER", 1));
    ui->expectMessage("No Communication with device!");
    auto main = loadMain();
    EXPECT_EQ(status(*main), "No Communication");
    EXPECT_EQ(main->SetSpeed->text(), "1000");  // nothing read after the time-out
    EXPECT_EQ(main->Link().FirmwareVersion, 0);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_TRUE(main->ComPortStatus);
}

TEST_F(TcsMain, FirmwareBelow322DisablesTheNewerButtons) {
    for (int firmware : {321, 322}) {
        clearLogs();
        auto d = addDevice(firmware == 321 ? "01" : "02", 9600, firmware);
        auto main = loadMain(d->address());
        for (QPushButton* b :
             {main->HLHOMEMINUS, main->HLHOMEPLUS, main->LHOMEMINUS, main->LHOMEPLUS, main->XThread})
            EXPECT_EQ(b->isEnabled(), firmware >= 322) << firmware << " " << b->objectName().toStdString();
        // Clicked all the same (through the handler), the old firmware's buttons send nothing.
        clearLog();
        main->LHOMEPLUS_Click();
        main->HLHOMEMINUS_Click();
        EXPECT_EQ(commands().empty(), firmware < 322) << firmware;
    }
}

TEST_F(TcsMain, AboutShowsTheVersionsAndTheFeatureLines) {
    addDevice();
    auto main = loadMain();
    ui->expectMessage(
        "GUI Version: V315\rFirmware Version: V315\r\n\r\nThe following GUI features are not supported by "
        "this "
        "firmware:\r\n\r\n - Standalone multi-threading Capability.\r\n - HL+/- Commands.\r\n - Time Out "
        "Watchdog (TOC Command).\r\n");
    click(main->About);
}

TEST_F(TcsMain, HelpWithoutItsFileSaysSo) {
    addDevice();
    auto main = loadMain();
    ui->expectMessage("Cannot open help file ZRN17T-485.HLP");
    click(main->Help);
}

TEST_F(TcsMain, UnloadClosesThePort) {
    addDevice();
    auto main = loadMain();
    ASSERT_TRUE(portOpen(1));
    main->close();
    EXPECT_FALSE(portOpen(1));
}

// ---- the poll

TEST_F(TcsMain, ThePollAsksMoreFrom317On) {
    for (int firmware : {316, 317}) {
        auto d = addDevice(firmware == 316 ? "01" : "02", 9600, firmware);
        auto main = loadMain(d->address());
        clearLog();
        main->Timer1_Timer();
        const std::string a = "@" + d->address();
        Frames expected = {a + "CUR\r", a + "PX\r", a + "EX\r", a + "MST\r", a + "EO\r"};
        if (firmware >= 317)
            for (const char* c : {"MM\r", "DO\r", "SPC\r", "SASTAT\r"})
                expected.push_back(a + c);
        EXPECT_EQ(frames(), expected) << firmware;
    }
}

TEST_F(TcsMain, ThePollShowsWhatTheRepliesSay) {
    auto d = addDevice("01", 9600, 317);
    auto main = loadMain();
    struct Case {
        const char* mst;
        const char* stat;
        bool neg, home, pos;
        const char* outputs;
        bool inPos;
        const char* state;
        const char* shownState;
    } cases[] = {
        {"41", "MOVING", true, true, false, "1", true, "2", "Paused"},
        {"192", "+LIM ERR", false, false, false, "3", false, "3", "Paused"},  // 3 keeps the state
        {"0", "IDLE", false, false, false, "0", false, "4", "Errored"},
    };
    for (const Case& c : cases) {
        d->faults().clear();
        answer(d, "MST", c.mst);
        answer(d, "DO", c.outputs);
        answer(d, "SASTAT", c.state);
        answer(d, "MM", "1");
        answer(d, "SPC", "7");
        main->Timer1_Timer();
        EXPECT_EQ(main->Stat->text().toStdString(), c.stat) << c.mst;
        EXPECT_EQ(main->NegLim->isLit(), c.neg) << c.mst;
        EXPECT_EQ(main->Home->isLit(), c.home) << c.mst;
        EXPECT_EQ(main->PosLim->isLit(), c.pos) << c.mst;
        EXPECT_EQ(main->InPosDO->isLit(), c.inPos) << c.outputs;
        EXPECT_EQ(main->ProgStatus->text().toStdString(), c.shownState) << c.state;
        EXPECT_EQ(main->MoveMode->text(), "INC");
        EXPECT_EQ(main->ProgIndex->text(), "7");
    }
    EXPECT_TRUE(main->EnableStat->isChecked());
    EXPECT_EQ(main->Current->text(), "500");
}

// A time-out fails its query only: the values stay, the device is identified again at once, and the
// poll goes on after the query.
TEST_F(TcsMain, ATimeOutFailsOnlyItsQueryAndTheDeviceIsIdentifiedAgainAtOnce) {
    auto d = addDevice("01", 9600, 317);
    auto main = loadMain();
    main->Timer1_Timer();
    ASSERT_TRUE(main->EnableStat->isChecked());
    d->command("PX=1234");
    d->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "EO", 1));
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"CUR", "PX", "EX", "MST", "EO"}));
    EXPECT_EQ(main->Pos->text(), "1234");
    EXPECT_TRUE(main->EnableStat->isChecked());  // the time-out's "0" is not shown
    EXPECT_EQ(status(*main), "Communication OK");
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"DN", "VER", "ID"}));
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"MM", "DO", "SPC", "SASTAT"}));
    EXPECT_EQ(main->Version->text(), "V317");
}

// A device that answers nothing: once every query has failed the link is lost ("No Communication" on
// red, no message); then only "DN", once a second, until the device answers it.
TEST_F(TcsMain, ASilentDeviceIsLookedForOnceASecondAndFoundAgain) {
    auto d = addDevice("01", 9600, 317);
    auto main = loadMain();
    main->Timer1_Timer();
    d->faults().add(testsupport::MakeFault(sim::FaultKind::Silence, "*"));
    ASSERT_TRUE(testsupport::TickFor([&] { main->Timer1_Timer(); }, 10000,
                                     [&] { return status(*main) == "No Communication"; }));
    EXPECT_EQ(colour(*main), "rgb(255, 0, 0)");
    EXPECT_EQ(main->Version->text(), "???");
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(commands(), Frames{}) << "within the second of the loss";
    for (int i = 0; i < 2; ++i) {
        platform::Sleep(1000);
        main->Timer1_Timer();
    }
    EXPECT_EQ(commands(), (Frames{"DN", "DN"}));
    EXPECT_EQ(status(*main), "No Communication");
    d->faults().clear();
    clearLog();
    platform::Sleep(1000);
    main->Timer1_Timer();
    EXPECT_EQ(commands(), (Frames{"DN", "VER", "ID"}));
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(colour(*main), "rgb(0, 255, 0)");
    EXPECT_EQ(main->Version->text(), "V317");
    clearLog();
    main->Timer1_Timer();
    EXPECT_FALSE(commands().empty());
    EXPECT_TRUE(ui->messages().empty());
}

// One poll query keeps failing while the rest of the device answers: no message box, the status says
// the link works, the failing query is asked once a second while the others go on at the poll's pace,
// a tick waits one time-out at most, and the box is read again when the fault ends.
class TcsPartialFault : public TcsMain, public ::testing::WithParamInterface<testsupport::PollFault> {};

TEST_P(TcsPartialFault, OnThePositionQuery) {
    const testsupport::PollFault fault = GetParam();
    auto d = addDevice("01", 9600, 317);
    auto main = loadMain();
    main->Timer1_Timer();
    ASSERT_EQ(d->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    d->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    clearLog();
    long long longestTick = 0;
    int lostTicks = 0;
    const long long start = clock->nowMs();
    for (int i = 0; i < 100; ++i) {  // ten seconds of ticks and more
        platform::Sleep(100);
        const long long before = clock->nowMs();
        main->Timer1_Timer();
        longestTick = std::max<long long>(longestTick, clock->nowMs() - before);
        if (status(*main) != "Communication OK")
            ++lostTicks;
    }
    const long long seconds = (clock->nowMs() - start) / 1000;
    EXPECT_TRUE(ui->messages().empty());
    testsupport::ExpectOnlyTheQueryFailed(fault, "PX", "EX", commands(), seconds, longestTick, lostTicks);
    d->faults().clear();
    for (int i = 0; i < 20; ++i) {
        platform::Sleep(100);
        main->Timer1_Timer();
    }
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(main->Pos->text(), "4321");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TcsPartialFault, ::testing::ValuesIn(testsupport::kPollFaults),
                         testsupport::PollFaultName);

// The position query fails from the start: its box shows no value it never read, and every other box
// what the device said.
TEST_P(TcsPartialFault, FromTheStartNoBoxShowsAValueNeverRead) {
    const testsupport::PollFault fault = GetParam();
    auto d = addDevice("01", 9600, 317);
    ASSERT_EQ(d->command("PX=4321"), "OK");
    d->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    ui->allowAnyMessages();
    auto main = loadMain();
    for (int i = 0; i < 10; ++i) {
        platform::Sleep(100);
        main->Timer1_Timer();
    }
    const bool answered = std::string(fault.kind) == "lf";  // a number and a line feed is a number
    EXPECT_EQ(main->Pos->text(), answered ? "4321" : "");
    if (std::string(fault.kind).rfind("delay", 0) == 0)
        return;  // a late reply holds the line: the rest is read as it can be
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(main->EncPos->text(), "0");
    EXPECT_EQ(main->Stat->text(), "IDLE");
    EXPECT_EQ(main->MoveMode->text(), "ABS");
    EXPECT_EQ(main->ProgStatus->text(), "Idle");
    EXPECT_EQ(main->ProgIndex->text(), "0");
    // Never updated by the poll.
    for (QLineEdit* box : {main->Enc, main->Speed, main->CurCurrent, main->PosicheckStatus, main->delta,
                           main->LatchStat, main->SyncStat})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
}

// ---- the device switch

TEST_F(TcsMain, SwitchingToTheSameAddressOrWithoutAPortSendsNothing) {
    addDevice();
    auto main = loadMain();
    clearLog();
    main->SelectedDeviceID->setCurrentText("01");
    main->SelectedDeviceID_Click();
    EXPECT_TRUE(frames().empty());
    main->ComPortStatus = false;
    main->SelectedDeviceID->setCurrentText("02");
    main->SelectedDeviceID_Click();
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(main->ComAddress, "01");
}

TEST_F(TcsMain, SwitchingToAnAnsweringDeviceShowsItAndPollsIt) {
    addDevice("01");
    addDevice("02", 9600, 322);
    auto main = loadMain();
    clearLog();
    main->SelectedDeviceID->setCurrentText("02");
    main->SelectedDeviceID_Click();
    EXPECT_EQ(frames(), (Frames{"@02DN\r", "@02VER\r", "@02ID\r"}));
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(main->Version->text(), "V322");
    EXPECT_EQ(main->Link().FirmwareVersion, 322);
    EXPECT_FALSE(main->XThread->isEnabled());  // the load's gates stay
    clearLog();
    main->Timer1_Timer();
    EXPECT_EQ(frames().front(), "@02CUR\r");
}

TEST_F(TcsMain, SwitchingToASilentAddressNamesItAndKeepsIt) {
    addDevice("01");
    auto main = loadMain();
    ui->expectMessage("No Communication with the device at address 07");
    main->SelectedDeviceID->setCurrentText("07");
    main->SelectedDeviceID_Click();
    EXPECT_EQ(main->ComAddress, "07");
    EXPECT_EQ(main->SelectedDeviceID->currentText(), "07");
    EXPECT_EQ(status(*main), "No Communication");
    EXPECT_EQ(main->Link().FirmwareVersion, 315);
    clearLog();
    platform::Sleep(1000);  // the device is looked for once a second
    main->Timer1_Timer();
    EXPECT_EQ(frames(), Frames{"@07DN\r"});
}

// A switch to an address whose device does not identify as this model: no "Communication OK", one
// message naming the address, neither label showing another device's reply, the firmware kept; the
// poll looks for a device there once a second and takes it once it answers as this model. A device
// whose "ID" reply is no product text is taken, its identity shown as not read.
struct SwitchReply {
    const char* name;
    sim::FaultKind kind;  // on the device at 02 (firmware 330)
    const char* command;  // the query it is put on; nullptr: a ZRN-TC-L answers at 02 instead
    bool taken;           // the device is taken for this model's
};

void PrintTo(const SwitchReply& r, std::ostream* os) {
    *os << r.name;
}

class SwitchReplies : public TcsMain, public ::testing::WithParamInterface<SwitchReply> {};

TEST_P(SwitchReplies, OnlyThisModelsDeviceIsTakenAndOnlyItsRepliesShown) {
    const SwitchReply& r = GetParam();
    addDevice("01");
    std::shared_ptr<sim::Device> second;
    if (r.command != nullptr) {
        second = addDevice("02", 9600, 330);
        second->faults().add(testsupport::MakeFault(r.kind, r.command));
    } else {
        second = std::make_shared<sim::TclDevice>(clock, "02", 9600);  // its tag is this model's too
        serialBus(linePort)->add(second);
    }
    auto main = loadMain();
    ASSERT_EQ(main->Version->text(), "V315");
    if (!r.taken)
        ui->expectMessage("No Communication with the device at address 02");
    main->SelectedDeviceID->setCurrentText("02");
    main->SelectedDeviceID_Click();
    EXPECT_EQ(main->ComAddress, "02");
    EXPECT_EQ(main->SelectedDeviceID->currentText(), "02");
    if (r.taken) {
        EXPECT_EQ(status(*main), "Communication OK");
        EXPECT_EQ(main->Version->text(), "V330");
        EXPECT_EQ(main->ID->text(), "???");
        EXPECT_EQ(main->Link().FirmwareVersion, 330);
        return;
    }
    EXPECT_EQ(status(*main), "No Communication");
    EXPECT_EQ(colour(*main), "rgb(255, 0, 0)");
    EXPECT_EQ(main->Version->text(), "???");
    EXPECT_EQ(main->ID->text(), "???");
    EXPECT_EQ(main->Link().FirmwareVersion, 315);
    EXPECT_FALSE(main->LinkOpen());
    // Looked for once a second, quietly.
    clearLog();
    main->Timer1_Timer();
    EXPECT_TRUE(frames().empty());
    platform::Sleep(1000);
    main->Timer1_Timer();
    EXPECT_EQ(frames().front(), "@02DN\r");
    EXPECT_FALSE(main->LinkOpen());
    EXPECT_EQ(main->Version->text(), "???");
    if (r.command == nullptr)
        return;  // another model's device is never taken
    second->faults().clear();
    platform::Sleep(1000);
    main->Timer1_Timer();
    EXPECT_TRUE(main->LinkOpen());
    EXPECT_EQ(status(*main), "Communication OK");
    EXPECT_EQ(main->Version->text(), "V330");
    EXPECT_EQ(main->Link().FirmwareVersion, 330);
}

INSTANTIATE_TEST_SUITE_P(
    Each, SwitchReplies,
    ::testing::Values(SwitchReply{"VerError", sim::FaultKind::ErrorReply, "VER", false},
                      SwitchReply{"VerEmpty", sim::FaultKind::EmptyReply, "VER", false},
                      SwitchReply{"VerJunk", sim::FaultKind::Garbage, "VER", false},
                      SwitchReply{"VerSilent", sim::FaultKind::Silence, "VER", false},
                      SwitchReply{"IdSilent", sim::FaultKind::Silence, "ID", false},
                      SwitchReply{"AnotherModel", sim::FaultKind::Silence, nullptr, false},
                      SwitchReply{"IdError", sim::FaultKind::ErrorReply, "ID", true}),
    [](const ::testing::TestParamInfo<SwitchReply>& info) { return std::string(info.param.name); });

}  // namespace
