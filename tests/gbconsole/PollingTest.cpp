// The status tick: its groups, its decoding and the lost link.
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/gbconsole/GbFixture.h"
#include "tests/support/PollFaults.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Polling : public gbtest::Fixture {
  protected:
    void answer(const std::string& command, const std::string& reply, int times = 0) {
        gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::ErrorReply, command, times, reply));
    }
    bool red(QLineEdit* box) const { return box->styleSheet().contains("255, 0, 0"); }
};

TEST_F(Polling, EachTickAsksOneGroupInTurn) {
    polling(316);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST"));
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "DI", "DO"));
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "SASTAT"));
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "EO=1", "CCR", "PS"));
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST"));
}

// An error reply is an answer: the box alone stays as it was, the rest of the tick goes on.
TEST_F(Polling, AnErrorReplyToThePositionLeavesItsBoxAndTheTickGoesOn) {
    polling();
    answer("PX", "?PX", 1);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST"));
    EXPECT_EQ(window->Pos->text(), "") << "not read";
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "DI", "DO"));
    EXPECT_EQ(window->Pos->text(), "0");
}

TEST_F(Polling, MotorStatusWords) {
    struct Case {
        const char* reply;
        const char* state;
        bool negLim, home, posLim;
    } cases[] = {
        {"66", "-LIM ERR", false, false, false},  {"8", "IDLE", false, true, false},
        {"192", "+LIM ERR", false, false, false}, {"49", "CONST", true, false, true},
        {"?MST", "before", true, true, true},  // an error reply leaves the text and the lamps
    };
    auto& w = polling();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        w.Stat->setText("before");
        for (Lamp* lamp : {w.NegLim, w.Home, w.PosLim})
            lamp->setLit(true);
        answer("MST", c.reply, 2);
        w.SetAuxPhase(1);
        tick();
        EXPECT_EQ(w.Stat->text().toStdString(), c.state);
        EXPECT_EQ(w.NegLim->isLit(), c.negLim);
        EXPECT_EQ(w.Home->isLit(), c.home);
        EXPECT_EQ(w.PosLim->isLit(), c.posLim);
        EXPECT_EQ(w.MoveMode->text(), "ABS");
    }
}

// A reply that is no number leaves its box as it was, and the enable box writes nothing back.
TEST_F(Polling, RepliesThatAreNoNumberLeaveTheirBoxes) {
    auto& w = polling();
    for (int i = 0; i < 4; ++i)
        tick();  // every group read once
    ASSERT_EQ(w.MoveMode->text(), "ABS");
    const QString current = w.curCurrent->text(), speed = w.curSpeed->text();
    w.In2->setLit(true);
    const std::string garbage = "1\x1b~";
    for (const char* command : {"MM", "DI", "CCR", "PS"})
        answer(command, garbage, 1);
    answer("EO", "0x", 1);
    w.SetAuxPhase(1);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "MM", "MST", "MST")) << "the rest of the group goes on";
    EXPECT_EQ(w.MoveMode->text(), "ABS");
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "DI", "DO"));
    EXPECT_TRUE(w.In2->isLit());
    tick();
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "CCR", "PS")) << "no write from a reply that is no number";
    EXPECT_TRUE(w.Enable->isChecked());
    EXPECT_EQ(w.curCurrent->text(), current);
    EXPECT_EQ(w.curSpeed->text(), speed);
}

TEST_F(Polling, InputsOutputsProgramStateEnableAndCurrent) {
    auto& w = polling();
    answer("DI", "2", 1);
    answer("DO", "1", 1);
    w.SetAuxPhase(2);
    tick();
    EXPECT_FALSE(w.In1->isLit());
    EXPECT_TRUE(w.In2->isLit());
    EXPECT_TRUE(w.DO1->isLit());
    EXPECT_FALSE(w.DO2->isLit());

    struct Case {
        const char* reply;
        const char* shown;
    } states[] = {
        {"1", "Running"}, {"3", "Running"}, {"4", "Errored"}, {"?SASTAT", "Errored"}, {"2", "Paused"}};
    for (const Case& c : states) {
        answer("SASTAT", c.reply, 1);
        w.SetAuxPhase(3);
        tick();
        EXPECT_EQ(w.ProgStatus->text().toStdString(), c.shown) << c.reply;
    }

    // The enable box follows "EO" and, as a click would, writes the state it has just read.
    w.SetAuxPhase(4);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "EO=1", "CCR", "PS"));
    EXPECT_TRUE(w.Enable->isChecked());
    w.SetAuxPhase(4);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "CCR", "PS")) << "no change, nothing written";
    ASSERT_EQ(gbDevice->command("EO=0"), "OK");
    ASSERT_EQ(gbDevice->command("ACR=250"), "OK");
    clock->advance(1000);
    w.SetAuxPhase(4);
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "EO=0", "CCR", "PS"));
    EXPECT_FALSE(w.Enable->isChecked());
    EXPECT_EQ(w.curCurrent->text(), "250");
}

// The device answers nothing: the link is lost (one query failing is not).
TEST_F(Polling, ALostLinkShowsComErrAlsoWhilePaused) {
    auto& w = polling();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::Silence, "*"));
    ui->expectMessage("Communication Error!");
    EXPECT_THAT(tick(), ElementsAre("PX"));
    EXPECT_FALSE(w.linkOpen());
    ui->verify();
    EXPECT_NE(w.Pos->text(), "COM ERR") << "one query failed so far";
    EXPECT_THAT(tick(), ElementsAre("ID")) << "looked for at once";
    w.PausePolling = true;
    EXPECT_THAT(tick(), IsEmpty());
    for (QLineEdit* box : {w.Pos, w.Stat, w.ProgStatus, w.Text1, w.ProgIndex, w.curCurrent}) {
        EXPECT_EQ(box->text(), "COM ERR") << box->objectName().toStdString();
        EXPECT_TRUE(red(box));
    }
    EXPECT_FALSE(red(w.MoveMode));
}

TEST_F(Polling, PausedTicksSendNothingAndKeepTheGroup) {
    auto& w = polling();
    w.PausePolling = true;
    w.SetAuxPhase(3);
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_EQ(w.AuxPhase(), 3);
    w.PausePolling = false;
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "SASTAT"));
}


// One poll query keeps failing while the rest of the device answers: one message at most, however
// often the user presses OK; a calm probe once a second; Close within one time-out; the poll back,
// the device opened again and identified, when the fault ends.
class GbPartialFault : public Polling, public ::testing::WithParamInterface<testsupport::PollFault> {};

TEST_P(GbPartialFault, OnThePositionQuery) {
    const testsupport::PollFault fault = GetParam();
    const int boxes = fault.failsOnUsb ? 1 : 0;
    auto& w = polling();
    ASSERT_EQ(gbDevice->command("PX=4321"), "OK");
    tick();
    ASSERT_EQ(w.Pos->text(), "4321");
    ui->allowAnyMessages();
    gbDevice->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    long long longestTick = 0;
    const auto timedTick = [&] {
        const long long before = clock->nowMs();
        const auto sent = tick();
        longestTick = std::max<long long>(longestTick, clock->nowMs() - before);
        return sent;
    };
    std::vector<std::string> frames;
    const long long start = clock->nowMs();
    for (int i = 0; i < 100; ++i) {  // a hundred ticks, each message answered OK at once
        platform::Sleep(100);
        const auto sent = timedTick();
        frames.insert(frames.end(), sent.begin(), sent.end());
    }
    const long long seconds = (clock->nowMs() - start) / 1000;
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    if (boxes > 0) {
        EXPECT_LE(std::count(frames.begin(), frames.end(), "PX"), seconds + 1) << "asked again once a second";
        EXPECT_GE(std::count(frames.begin(), frames.end(), "SPC"), 80) << "the others at the poll's own rate";
    }
    EXPECT_EQ(w.Pos->text(), "4321") << "the box keeps what was last read";
    EXPECT_FALSE(red(w.Pos)) << "one query failing is no lost link";
    EXPECT_LE(longestTick, modVeltrunic::kUsbTimeoutMs + 200) << "one time-out at most, then Close is handled";
    gbDevice->faults().clear();
    for (int i = 0; i < 20; ++i) {
        platform::Sleep(100);
        timedTick();
    }
    EXPECT_TRUE(w.linkOpen());
    EXPECT_EQ(w.Pos->text(), "4321");
    EXPECT_FALSE(red(w.Pos));
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes));
    // A full cycle answered: the next loss is reported again.
    gbDevice->faults().add(sim::parseFault("empty:PX:1"));
    tick();
    EXPECT_EQ(ui->messages().size(), static_cast<size_t>(boxes) + 1);
    w.Close->click();
    EXPECT_EQ(programEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GbPartialFault, ::testing::ValuesIn(testsupport::kPollFaults),
                         testsupport::PollFaultName);

// The position query fails from the first tick on: a box the tick did not read shows nothing, also
// beside the lost link's boxes and after the link is taken back.
TEST_P(GbPartialFault, FromTheStartNoBoxShowsAValueNeverRead) {
    const testsupport::PollFault fault = GetParam();
    auto& w = polling();
    ASSERT_EQ(gbDevice->command("PX=4321"), "OK");
    ui->allowAnyMessages();
    gbDevice->faults().add(sim::parseFault(std::string(fault.kind) + ":PX"));
    tick();  // PX, then SPC and the motor status unless the position failed
    for (QLineEdit* box : {w.curSpeed, w.curCurrent, w.ProgStatus})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    if (!fault.failsOnUsb)
        return;
    // The rest of the poll goes on, each tick waiting briefly for each reply while the position fails:
    // the window is free between them and closes at once. The position was never read.
    long long longest = 0;
    for (int i = 0; i < 30; ++i) {
        platform::Sleep(100);
        const long long before = clock->nowMs();
        tick();
        longest = std::max<long long>(longest, clock->nowMs() - before);
    }
    EXPECT_EQ(w.Pos->text(), "");
    EXPECT_EQ(w.MoveMode->text(), "ABS");
    EXPECT_NE(w.ProgStatus->text(), "COM ERR");
    EXPECT_LE(longest, 2 * usbDevices::kShortWaitMs + 100);
    gbDevice->faults().clear();
    platform::Sleep(1000);
    for (int i = 0; i < 6; ++i)  // the position read again, then a whole cycle answered
        tick();
    EXPECT_EQ(w.Pos->text(), "4321");
    // Linked again: a reply takes the usual time-out.
    gbDevice->faults().add(sim::parseFault("delay=1000:PX:1"));
    tick();
    EXPECT_EQ(w.Pos->text(), "4321");
    EXPECT_TRUE(w.linkOpen());
}

// Replies lose the line feed a device puts after them: the firmware, the identity and the values read.
TEST_F(Polling, ALineFeedAfterEachReplyIsNotPartOfIt) {
    gbDevice = gb();
    gbDevice->faults().add(sim::parseFault("lf"));
    setUsbDevices({gbDevice});
    auto& w = load();
    EXPECT_TRUE(w.linkOpen());
    EXPECT_EQ(w.Version->text(), "V316");
    EXPECT_EQ(w.ID->text(), "ZRN-GB-A-USB  ");
    EXPECT_FALSE(w.SetSpeed->text().isEmpty());
    EXPECT_EQ(w.SetSpeed->text().trimmed(), w.SetSpeed->text());
    tick();
    EXPECT_EQ(w.Pos->text(), "0");
    EXPECT_EQ(w.ProgIndex->text(), "0");
}

}  // namespace
