// The main window's status polling on a simulated ZRN-HV.
#include <gmock/gmock.h>

#include <QPushButton>
#include <algorithm>

#include "common/link/UsbDevices.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/PollFaults.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Truly;

namespace {

const std::vector<std::string> kFixed = {"MM", "SASTAT", "SPC", "DX", "PX", "EX", "PS", "MST", "SLS", "SCV"};

class Polling : public rig::Fixture {
  protected:
    void load() {
        device = addSerialDevice(1, "01");
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        state.SerialBaud = "9600";
        state.SerialPortNumber = 1;
        state.DeviceAddress = "01";
        w = std::make_unique<frmMain>(hvLink);
        w->Form_Load();
        ASSERT_TRUE(state.Open());
        logged = serialCommands().size();
    }
    // The device answers `command` with `reply` (and does not carry it out).
    void answer(const std::string& command, const std::string& reply) {
        device->faults().add({sim::FaultKind::ErrorReply, command, 0, 0, reply});
    }
    // The commands sent since the last call.
    std::vector<std::string> sent() {
        const auto all = serialCommands();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(logged), all.end());
        logged = all.size();
        return fresh;
    }
    std::string text(QLineEdit* box) const { return box->text().toStdString(); }

    std::shared_ptr<sim::HvDevice> device;
    std::unique_ptr<frmMain> w;
    size_t logged = 0;
};

TEST_F(Polling, EveryTickSendsTheFixedQueriesThenTheNextGroup) {
    load();
    const std::vector<std::vector<std::string>> groups = {
        {"SYNS", "EO"}, {"AI1", "AI2"}, {"ALM", "DI", "DO"}, {"LTS", "LTP", "LTE"}, {"SYNS", "EO"}};
    for (const auto& group : groups) {
        w->Timer1_Timer();
        auto expected = kFixed;
        expected.insert(expected.end(), group.begin(), group.end());
        EXPECT_THAT(sent(), ElementsAreArray(expected));
    }
    EXPECT_EQ(w->AuxPhase(), 2);
}

TEST_F(Polling, NothingIsSentWhilePaused) {
    load();
    w->PausePolling = true;
    w->Timer1_Timer();
    EXPECT_THAT(sent(), IsEmpty());
    w->PausePolling = false;
    w->Timer1_Timer();
    EXPECT_EQ(sent().size(), kFixed.size() + 2);
}

// The device is identified again at once and the poll goes on after the silent query, which waits a
// second before it is asked again.
TEST_F(Polling, ASilentPositionQueryGivesOneMessageAndThePollGoesOnAfterIt) {
    load();
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "PX"));
    ui->expectMessage("No Reply to Command: PX");  // one message per lost link
    w->Timer1_Timer();
    EXPECT_THAT(sent(), ElementsAre("MM", "SASTAT", "SPC", "DX", "PX"));
    EXPECT_FALSE(state.Open());
    w->Timer1_Timer();
    EXPECT_THAT(sent(), ElementsAre("DN", "EX", "PS", "MST", "SLS", "SCV", "SYNS", "EO"));
    w->Timer1_Timer();
    EXPECT_THAT(sent(), ElementsAre("MM", "SASTAT", "SPC", "DX", "EX", "PS", "MST", "SLS", "SCV", "AI1", "AI2"));
    EXPECT_TRUE(state.Open());
    platform::Sleep(1000);
    w->Timer1_Timer();
    EXPECT_THAT(sent(), ElementsAre("MM", "SASTAT", "SPC", "DX", "PX"));
}

// How often the ticks sent "DN" while time went by in steps of 100 ms, and what they sent then.
TEST_F(Polling, ALostLinkIsTakenBackQuietlyAtMostOnceASecond) {
    const struct {
        const char* name;
        bool portGone;  // else the device is silent on an open port
        std::string messageStart;
    } cases[] = {
        {"port gone", true, "Communication Error! "},
        {"device silent", false, "No Reply to Command: MM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!device) {
            load();
        } else {
            w = std::make_unique<frmMain>(hvLink);
            w->Form_Load();
        }
        if (c.portGone)
            vanishPort(1);
        else
            device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "*"));
        ui->expectMessage(::testing::StartsWith(c.messageStart));
        w->Timer1_Timer();
        EXPECT_FALSE(state.Open());
        sent();
        const long long lostAt = platform::MonotonicMs();
        for (int i = 0; i < 35; ++i) {  // 3.5 s of ticks: no message, at most one "DN" a second
            platform::Sleep(100);
            w->Timer1_Timer();
        }
        const auto tries = sent();
        EXPECT_THAT(tries, ::testing::Each("DN"));
        EXPECT_LE(tries.size(), static_cast<size_t>((platform::MonotonicMs() - lostAt) / 1000 + 1));
        EXPECT_FALSE(state.Open());
        if (c.portGone)
            restorePort(1);
        else
            device->faults().clear();
        for (int i = 0; i < 11 && !state.Open(); ++i) {
            platform::Sleep(100);
            w->Timer1_Timer();
        }
        ASSERT_TRUE(state.Open());
        for (int i = 0; i < 11; ++i) {  // the query that failed waits its second
            platform::Sleep(100);
            w->Timer1_Timer();
        }
        auto expected = std::vector<std::string>{"DN"};
        expected.insert(expected.end(), kFixed.begin(), kFixed.end());
        EXPECT_THAT(sent(), ::testing::IsSupersetOf(expected));
        w->SetAuxPhase(1);
        w->Timer1_Timer();
        EXPECT_EQ(sent().size(), kFixed.size() + 2);  // one tick's queries, the same as before the loss
        // Once a full cycle of the groups has been answered, the next loss is reported again.
        for (int i = 0; i < 3; ++i)
            w->Timer1_Timer();
        device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "PX", 1));
        ui->expectMessage("No Reply to Command: PX");
        w->Timer1_Timer();
        ui->verify();
        w.reset();
    }
}

// While the link is lost nothing shows as read: the poll's boxes empty and its lamps dark; a click that
// needs the device sends nothing and says no second message; the boxes fill again once it is back.
TEST_F(Polling, WhileTheLinkIsLostItsBoxesShowNothingReadAndAClickSaysNoMore) {
    load();
    answer("MST", "8");  // at home
    answer("DI", "0");   // every input on
    for (int i = 0; i < 4; ++i)
        w->Timer1_Timer();
    const std::vector<Lamp*> lamps{w->PosLim, w->Home,  w->NegLim,  w->LatchIn, w->ZIndex,
                                   w->Scv,    w->Alarm, w->StartDI, w->AbortDI, w->In1,
                                   w->In2,    w->In3,   w->In4,     w->InPosDO, w->AlarmDO};
    const std::vector<QLineEdit*> boxes{w->MM,   w->ProgStatus,      w->Pos, w->Enc,       w->Speed,
                                        w->Stat, w->PosicheckStatus, w->AI1, w->LatchStat, w->LatchPos};
    ASSERT_EQ(text(w->Stat), "IDLE");
    ASSERT_TRUE(w->Home->isLit());
    ASSERT_TRUE(w->StartDI->isLit());
    vanishPort(1);
    ui->expectMessage(::testing::StartsWith("Communication Error! "));
    for (int i = 0; i < 3; ++i) {
        w->Timer1_Timer();
        platform::Sleep(100);
    }
    ui->verify();
    for (QLineEdit* box : boxes)
        EXPECT_EQ(text(box), "") << box->objectName().toStdString();
    for (Lamp* lamp : lamps)
        EXPECT_FALSE(lamp->isLit()) << lamp->objectName().toStdString();
    sent();
    for (QPushButton* button : {w->Command13, w->Send, w->DownloadSAP, w->UploadSAP})
        button->click();
    EXPECT_THAT(sent(), IsEmpty());  // and no message: the loss was said

    restorePort(1);
    for (int i = 0; i < 30 && text(w->Pos).empty(); ++i) {
        platform::Sleep(100);
        w->Timer1_Timer();
    }
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(text(w->Pos), "0");
    EXPECT_TRUE(w->Home->isLit());
    ui->verify();
}

TEST_F(Polling, ALostLinkIsNotTakenByAnotherModelNorAfterAnOpenWithoutLink) {
    load();
    answer("DN", "TCQ01");  // another model answers at the address
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "PX", 1));
    ui->expectMessage("No Reply to Command: PX");
    w->Timer1_Timer();
    sent();
    for (int i = 0; i < 25; ++i) {
        platform::Sleep(100);
        w->Timer1_Timer();
    }
    EXPECT_FALSE(state.Open());
    EXPECT_THAT(sent(), ::testing::Each("DN"));

    // A window that opened without a link (no ZRN-HV answered its load) stays without one.
    w.reset();
    frmMain unlinked{hvLink};
    ui->expectMessage(::testing::StartsWith("The device at COM1, address 01 is not a ZRN-HV"));
    unlinked.Form_Load();
    ASSERT_FALSE(state.Open());
    device->faults().clear();
    sent();
    for (int i = 0; i < 25; ++i) {
        platform::Sleep(100);
        unlinked.Timer1_Timer();
    }
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_FALSE(state.Open());
}

TEST_F(Polling, AFailedGroupQueryEndsTheTickAndThePollGoesOnAfterIt) {
    load();
    w->SetAuxPhase(2);
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "AI1"));
    ui->expectMessage("No Reply to Command: AI1");  // one message per lost link
    w->Timer1_Timer();
    EXPECT_EQ(sent().back(), "AI1");
    w->Timer1_Timer();  // the device identified again, then the rest of the group
    EXPECT_THAT(sent(), ElementsAre("DN", "AI2"));
    EXPECT_EQ(w->AuxPhase(), 3);
}

TEST_F(Polling, AnUntestedQueryThatFailsEndsTheTickWithoutASecondMessage) {
    load();
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "SASTAT"));
    ui->expectMessage("No Reply to Command: SASTAT");
    w->Timer1_Timer();
    EXPECT_THAT(sent(), ElementsAre("MM", "SASTAT"));
    EXPECT_FALSE(state.Open());
}

TEST_F(Polling, NoTickRunsWhileAMessageOfTheWindowIsOpen) {
    load();
    ui->expectMessage(Truly([&](const std::string&) {
        w->Timer1_Timer();
        return true;
    }));
    w->Message("Error! ?");
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Polling, DecodesTheRepliesIntoTheDisplays) {
    load();
    answer("MM", "1");
    answer("SASTAT", "2");
    answer("SPC", "17");
    answer("DX", "-3");
    answer("PX", "1500");
    answer("EX", "1498");
    answer("PS", "800");
    answer("MST", "1");
    answer("SLS", "12");
    answer("SCV", "1");
    answer("SYNS", "1");
    answer("EO", "0");
    w->Timer1_Timer();
    EXPECT_EQ(text(w->MM), "INC");
    EXPECT_EQ(text(w->ProgStatus), "Paused");
    EXPECT_EQ(text(w->ProgIndex), "17");
    EXPECT_EQ(text(w->delta), "-3");
    EXPECT_EQ(text(w->Pos), "1500");
    EXPECT_EQ(text(w->Enc), "1498");
    EXPECT_EQ(text(w->Speed), "800");
    EXPECT_EQ(text(w->Stat), "CONST");
    EXPECT_EQ(text(w->PosicheckStatus), "NA");
    EXPECT_TRUE(w->Scv->isLit());
    EXPECT_EQ(text(w->SyncStat), "WAITING");
    EXPECT_FALSE(w->EnableStat->isChecked());

    answer("AI1", "2.5");
    answer("AI2", "?");
    w->Timer1_Timer();
    EXPECT_EQ(text(w->AI1), "2.5");
    EXPECT_EQ(text(w->AI2), "") << "an error reply is no reading";

    answer("ALM", "1");
    answer("DI", "5");
    answer("DO", "2");
    w->Timer1_Timer();
    EXPECT_TRUE(w->Alarm->isLit());
    const std::vector<bool> inputs = {w->StartDI->isLit(), w->AbortDI->isLit(), w->In1->isLit(),
                                      w->In2->isLit(),     w->In3->isLit(),     w->In4->isLit()};
    EXPECT_THAT(inputs, ElementsAre(false, true, false, true, true, true));
    EXPECT_FALSE(w->InPosDO->isLit());
    EXPECT_TRUE(w->AlarmDO->isLit());

    answer("LTS", "5");
    answer("LTP", "-42");
    answer("LTE", "40");
    w->Timer1_Timer();
    EXPECT_EQ(text(w->LatchStat), "5");
    EXPECT_EQ(text(w->LatchPos), "-42");
    EXPECT_EQ(text(w->LatchEnc), "40");
}

TEST_F(Polling, CodesWithoutATextAndRepliesThatAreNoNumberLeaveTheDisplay) {
    load();
    w->Timer1_Timer();  // the simulator's own values first
    w->Timer1_Timer();
    w->Timer1_Timer();
    w->Timer1_Timer();
    const std::vector<QLineEdit*> boxes = {w->MM,       w->ProgStatus, w->delta, w->Pos,
                                           w->Enc,      w->Speed,      w->Stat,  w->PosicheckStatus,
                                           w->SyncStat, w->LatchPos,   w->ProgIndex};
    std::vector<std::string> before;
    for (QLineEdit* b : boxes)
        before.push_back(text(b));
    ASSERT_EQ(text(w->Stat), "IDLE");
    sent();
    answer("SASTAT", "3");
    answer("SLS", "14");
    answer("SYNS", "5");
    for (const char* command : {"MM", "SPC", "DX", "PX", "EX", "PS", "MST", "LTP"})
        answer(command, std::string("?") + command);
    for (int i = 0; i < 4; ++i)
        w->Timer1_Timer();
    std::vector<std::string> after;
    for (QLineEdit* b : boxes)
        after.push_back(text(b));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(sent().size(), 4 * kFixed.size() + 2 + 2 + 3 + 3);  // polling went on after each
}

TEST_F(Polling, AnEmptyProgramStateReplyIsNoFailure) {
    load();
    w->Timer1_Timer();
    device->faults().add(rig::MakeFault(sim::FaultKind::EmptyReply, "SASTAT"));
    w->Timer1_Timer();
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(text(w->ProgStatus), "Idle");
}

TEST_F(Polling, TheDemoMovesComeRoundWhileTheMotorIsIdle) {
    load();
    answer("MST", "0");  // the motor always reads idle
    w->DemoOn = true;
    std::vector<std::string> moves;
    for (int i = 0; i < 5; ++i) {
        w->Timer1_Timer();
        for (const auto& c : sent())
            if (c[0] == 'X' || c.rfind("HSPD=", 0) == 0 || c.rfind("DEC=", 0) == 0)
                moves.push_back(c);
    }
    EXPECT_THAT(
        moves, ElementsAre("HSPD=1000", "DEC=300", "X1000", "HSPD=1000", "DEC=300", "X-2000", "HSPD=1000",
                           "DEC=300", "X500", "HSPD=1000", "DEC=300", "X0", "HSPD=1000", "DEC=300", "X1000"));
    EXPECT_EQ(w->DemoStep, 2);
}

TEST_F(Polling, ADemoMoveThatIsNotAcknowledgedIsRepeated) {
    load();
    answer("MST", "0");
    answer("X1000", "?X1000");
    w->DemoOn = true;
    w->Timer1_Timer();
    w->Timer1_Timer();
    EXPECT_EQ(w->DemoStep, 1);
}

class UsbPolling : public rig::Fixture {};

TEST_F(UsbPolling, AnEmptyReplyClosesTheDeviceOnceAndPollingStops) {
    auto device = hv("01");
    setUsbDevices({device});
    ASSERT_EQ(platform::fnVeltrunicComOpen(0, state.UsbHandle), 1);
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
    state.Linked();
    frmMain w{hvLink};
    w.Form_Load();
    device->faults().add(rig::MakeFault(sim::FaultKind::UsbEmptyReply, "EX"));
    ui->expectMessage("Error communication.");  // one message per lost link
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(usbCommands().back(), "EX");
    w.Form_Unload();
    EXPECT_EQ(usbCalls->closed.size(), 1u);
    EXPECT_EQ(programEnds, 0);
}

}  // namespace

// One poll query keeps failing while the rest of the device answers: one message at most, however
// often the user presses OK; a calm probe once a second; Close at once; the poll back when it ends.
class PartialFault : public Polling, public ::testing::WithParamInterface<testsupport::PollFault> {};

TEST_P(PartialFault, OnThePositionQuery) {
    const char* kind = GetParam().kind;
    const int boxes = GetParam().failsOnSerial ? 1 : 0;
    load();
    ASSERT_EQ(device->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    device->faults().add(sim::parseFault(std::string(kind) + ":PX"));
    long long longestTick = 0;
    const auto tick = [&] {
        const long long before = clock->nowMs();
        w->Timer1_Timer();
        longestTick = std::max(longestTick, clock->nowMs() - before);
    };
    const long long start = clock->nowMs();
    for (int i = 0; i < 100; ++i) {  // a hundred ticks, each message answered OK at once
        platform::Sleep(100);
        tick();
    }
    const long long seconds = (clock->nowMs() - start) / 1000;
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    const auto frames = sent();
    if (boxes > 0) {
        EXPECT_LE(std::count(frames.begin(), frames.end(), "PX"), seconds + 1) << "asked again once a second";
    }
    // A late reply holds the line until it has been drained: the probes wait for it.
    if (std::string(kind).rfind("delay", 0) != 0) {
        EXPECT_GE(std::count(frames.begin(), frames.end(), "EX"), 80) << "the others at the poll's own rate";
    }
    EXPECT_LE(frames.size(), 100u * (kFixed.size() + 3)) << "the poll at its own rate";
    EXPECT_LE(longestTick, 1000) << "a tick waits one time-out at most, then Close is handled";
    if (boxes > 0) {
        EXPECT_EQ(text(w->Pos), "") << "the position was not read";
        EXPECT_THAT(frames, ::testing::Contains("DN")) << "the device is identified again";
    }
    device->faults().clear();
    for (int i = 0; i < 20; ++i) {
        platform::Sleep(100);
        tick();
    }
    EXPECT_TRUE(state.Open());
    EXPECT_EQ(text(w->Pos), "4321");
    EXPECT_THAT(sent(), ::testing::Contains("PX"));
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    // A full cycle answered: the next loss is reported again.
    device->faults().add(rig::MakeFault(sim::FaultKind::Silence, "PX", 1));
    tick();
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes) + 1);
    w->show();
    w->Command8->click();
    EXPECT_FALSE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PartialFault, ::testing::ValuesIn(testsupport::kPollFaults),
                         testsupport::PollFaultName);

// The first query of the poll fails from the start: its box shows nothing, the others what the device said.
TEST_P(PartialFault, OnTheFirstQueryFromTheStartNoBoxShowsAValueNeverRead) {
    const testsupport::PollFault fault = GetParam();
    load();
    ASSERT_EQ(device->command("INC"), "OK");
    ui->allowAnyMessages();
    device->faults().add(sim::parseFault(std::string(fault.kind) + ":MM"));
    for (int i = 0; i < 10; ++i) {
        platform::Sleep(100);
        w->Timer1_Timer();
    }
    EXPECT_EQ(text(w->MM), std::string(fault.kind) == "lf" ? "INC" : "");
    // The rest of the poll goes on: every other box shows what the device said. (A late reply holds
    // the line until it has been drained: the probes wait for it.)
    if (std::string(fault.kind).rfind("delay", 0) == 0)
        return;
    for (QLineEdit* box : {w->Pos, w->Enc, w->delta, w->Speed, w->ProgIndex, w->LatchPos, w->LatchEnc, w->AI1, w->AI2})
        EXPECT_EQ(text(box), "0") << box->objectName().toStdString();
    EXPECT_EQ(text(w->Stat), "IDLE");
    EXPECT_EQ(text(w->ProgStatus), "Idle");
}

namespace {

// A poll query that fails on USB, once or for good, while the device answers the rest: one message,
// then a quiet probe at most once a second that opens the chosen device again and asks its name; the
// poll goes on when the fault ends, and Close works throughout.
struct UsbFault {
    const char* fault;  // as zrnsim's --fault takes it
    bool fails;         // the exchange fails (a reply that is only garbage is an answer on USB)
};
void PrintTo(const UsbFault& c, std::ostream* os) {
    *os << c.fault;
}

class UsbLinkBack : public rig::Fixture, public ::testing::WithParamInterface<UsbFault> {
  protected:
    // The device choice: the device opened by its index, its handle recorded, the link usable.
    void load(const std::shared_ptr<sim::HvDevice>& device) {
        setUsbDevices({device});
        ASSERT_TRUE(usbDevices::OpenDevice(0, state));
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        state.Linked();
        w = std::make_unique<frmMain>(hvLink);
        w->Form_Load();
        ASSERT_TRUE(state.Open());
        sent();
    }
    std::vector<std::string> sent() {
        const auto all = usbCommands();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(logged), all.end());
        logged = all.size();
        return fresh;
    }
    // Ticks for `seconds` of time, 100 ms apart; how long the time went by in ms.
    long long tick(int seconds) {
        const long long start = platform::MonotonicMs();
        for (int i = 0; i < seconds * 10; ++i) {
            platform::Sleep(100);
            const long long before = platform::MonotonicMs();
            w->Timer1_Timer();
            longestTick = std::max(longestTick, platform::MonotonicMs() - before);
        }
        return platform::MonotonicMs() - start;
    }
    std::string pos() const { return w->Pos->text().toStdString(); }

    std::unique_ptr<frmMain> w;
    size_t logged = 0;
    long long longestTick = 0;
};

TEST_P(UsbLinkBack, OnThePositionQuery) {
    const UsbFault c = GetParam();
    const bool once = std::string(c.fault).ends_with(":1");
    auto device = hv("01");
    load(device);
    ASSERT_EQ(device->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    device->faults().add(sim::parseFault(c.fault));
    long long elapsed = tick(1);
    longestTick = 0;  // the loss itself waited the library's usual time-out
    elapsed += tick(9);
    const size_t boxes = c.fails ? 1 : 0;
    EXPECT_EQ(ui->messages().size(), boxes);
    if (c.fails) {
        EXPECT_EQ(ui->messages().front().text, "Error communication.");
    }
    const auto frames = sent();
    const auto probes = std::count(frames.begin(), frames.end(), "DN");
    if (c.fails && !once) {
        EXPECT_GE(probes, 2) << "the device is opened again and identified";
        EXPECT_LE(probes, elapsed / 1000 + 1) << "at most one probe a second";
        EXPECT_LE(std::count(frames.begin(), frames.end(), "PX"), elapsed / 1000 + 1) << "asked again once a second";
        EXPECT_GE(std::count(frames.begin(), frames.end(), "EX"), elapsed / 1000) << "the others go on";
        EXPECT_EQ(pos(), "") << "the position was not read";
        EXPECT_LE(longestTick, 2 * usbDevices::kShortWaitMs)
            << "a failing poll's tick waits briefly for each reply: Close is handled";
    }
    if (once) {
        EXPECT_TRUE(state.Open()) << "taken back while the fault lasts no more";
        EXPECT_EQ(pos(), "4321");
    }
    device->faults().clear();
    tick(2);
    EXPECT_TRUE(state.Open());
    EXPECT_FALSE(state.PortClosedByFailure());
    EXPECT_EQ(pos(), "4321");
    const auto after = sent();
    EXPECT_GE(std::count(after.begin(), after.end(), "PX"), 10) << "the poll at its own rate again";
    EXPECT_EQ(ui->messages().size(), boxes);
    if (c.fails) {
        // Answered in full since: a new loss is said again and waits the usual time again.
        device->faults().add(sim::parseFault(c.fault));
        longestTick = 0;
        tick(1);
        EXPECT_EQ(ui->messages().size(), 2 * boxes);
        if (std::string(c.fault).starts_with("silence")) {
            EXPECT_GE(longestTick, usbDevices::kUsualWaitMs) << "the usual wait is back";
        }
    }
    w->show();
    w->Command8->click();
    EXPECT_FALSE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsbLinkBack,
                         ::testing::Values(UsbFault{"empty:PX:1", true}, UsbFault{"empty:PX", true},
                                           UsbFault{"silence:PX:1", true}, UsbFault{"silence:PX", true},
                                           UsbFault{"garbage:PX:1", false}, UsbFault{"garbage:PX", false}),
                         [](const ::testing::TestParamInfo<UsbFault>& info) {
                             std::string name = info.param.fault;
                             std::replace(name.begin(), name.end(), ':', '_');
                             return name;
                         });

// A device at the chosen index that is not the ZRN-HV chosen is not taken: one whose product string
// is another is not opened; one that does not answer its name as a ZRN-HV is closed again. Both are
// probed once a second without a message, until the ZRN-HV is back there.
TEST_F(UsbLinkBack, AnotherDeviceAtTheIndexIsRefused) {
    const struct {
        const char* name;
        bool otherProduct;  // else the name it answers is another model's
    } cases[] = {{"another product string", true}, {"another name", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = hv("01");
        load(device);
        ui->allowAnyMessages();
        const size_t messagesBefore = ui->messages().size();
        device->faults().add(rig::MakeFault(sim::FaultKind::UsbEmptyReply, "MM", 1));
        if (c.otherProduct)
            device->setProductString("ZRN-GB Controller");
        else
            device->faults().add({sim::FaultKind::ErrorReply, "DN", 0, 0, "ZRN-XX XXQ01"});
        const size_t closedBefore = usbCalls->closed.size();
        tick(5);
        EXPECT_EQ(ui->messages().size(), messagesBefore + 1);
        EXPECT_FALSE(state.Open());
        const auto frames = sent();
        const auto probes = std::count(frames.begin(), frames.end(), "DN");
        EXPECT_EQ(frames.front(), "MM");
        EXPECT_THAT(frames, ::testing::Each(::testing::AnyOf("MM", "DN"))) << "nothing but the name asked";
        EXPECT_EQ(probes, c.otherProduct ? 0 : static_cast<long>(frames.size()) - 1);
        EXPECT_LE(probes, 6);
        EXPECT_EQ(usbCalls->closed.size() - closedBefore, static_cast<size_t>(probes) + 1)
            << "every refused device closed again";
        device->faults().clear();
        device->setProductString("");
        tick(2);
        EXPECT_TRUE(state.Open());
        EXPECT_THAT(sent(), ::testing::Contains("PX"));
        EXPECT_EQ(ui->messages().size(), messagesBefore + 1);
        w.reset();
        logged = 0;
    }
}

}  // namespace
