// The main window's output lamps, move-table mode, driver enable, latch, sync output and clear against a
// simulated ZRN-HV.
#include <gmock/gmock.h>

#include <QTest>

#include "tests/hvconsole/LoadedMainWindow.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr int kOutputsPhase = 3;  // the status group that reads "DO"

class Outputs : public hvtest::LoadedMainWindow {
  protected:
    // Takes any QWidget, so it posts a left press and release at the centre instead of relying on
    // a button's click().
    void clickArea(QWidget* area) { QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center()); }
    // Polls the outputs into the lamps, then forgets what the ticks sent.
    void pollOutputs() {
        tickThroughPhase(kOutputsPhase);
        sent();
    }
};

// The written value is the opposite of what the lamp shows: dark sends 1, lit sends 0. A click
// leaves the lamp alone and only a poll updates it, so a second click before the poll repeats
// DO1=1 and the one after it sends DO1=0.
TEST_F(Outputs, TheLampDecidesTheOutputWrite) {
    load();
    pollOutputs();
    ASSERT_FALSE(w->InPosDO->isLit());
    clickArea(w->d1);
    EXPECT_THAT(sent(), ElementsAre("DO1=1"));
    clickArea(w->d1);  // the lamp has not been polled again
    EXPECT_THAT(sent(), ElementsAre("DO1=1"));
    pollOutputs();
    ASSERT_TRUE(w->InPosDO->isLit());
    clickArea(w->d1);
    // The second output was never switched on, so its lamp is still dark and this click sends 1:
    // each output goes by its own lamp.
    clickArea(w->d2);
    EXPECT_THAT(sent(), ElementsAre("DO1=0", "DO2=1"));
}

TEST_F(Outputs, NothingIsWrittenUntilTheOutputsHaveBeenReadAsANumber) {
    load();
    clickArea(w->d1);
    EXPECT_THAT(sent(), IsEmpty());
    // An error reply still completes the query, so the poll runs to its end, but it gives no
    // number and the outputs count as unread.
    answer("DO", "?DO");
    pollOutputs();
    clickArea(w->d1);
    clickArea(w->d2);
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Outputs, AFailedOutputReadForgetsTheEarlierReading) {
    load();
    pollOutputs();
    // Makes sure there was a reading to forget; otherwise the last check would pass without the
    // failure doing anything.
    ASSERT_TRUE(w->OutputLampsRead);
    silence("DO");
    ui->expectMessage("No Reply to Command: DO");  // one message per lost link
    pollOutputs();
    EXPECT_FALSE(w->OutputLampsRead);  // a later toggle must not act on the old lamp state
}

TEST_F(Outputs, WithTheMoveTableOnTheDeviceRefusesAndSaysSo) {
    load();
    w->DIOENABLE->click();
    EXPECT_THAT(sent(), ElementsAre("EDIO=1"));
    // Needed before the click, because an output is not written until it has been read.
    pollOutputs();
    ui->expectMessage("DIO is enabled.");
    clickArea(w->d2);
    EXPECT_THAT(sent(), ElementsAre("DO2=1"));
    // A refusal is still a reply, so the link stays usable, unlike the silence in the next test.
    EXPECT_TRUE(state.Open());
    w->DIOENABLE->click();
    EXPECT_THAT(sent(), ElementsAre("EDIO=0"));
}

TEST_F(Outputs, AFailedOutputWriteMarksTheLinkUnusable) {
    load();
    pollOutputs();
    // The silence is tied to the exact command text. The polled lamp is dark, so the click sends
    // DO1=1 and meets it.
    silence("DO1=1");
    ui->expectMessage("No Reply to Command: DO1=1");  // one message per lost link
    clickArea(w->d1);
    EXPECT_FALSE(state.Open());
}

TEST_F(Outputs, EnableWritesTheBoxAndIgnoresAFailure) {
    load();
    ASSERT_TRUE(w->EnableStat->isChecked());
    // The box starts checked, so the first click clears it (EO=0) and the second sets it again
    // (EO=1). The third, below, clears it once more and runs into the silenced EO=0.
    w->EnableStat->click();
    w->EnableStat->click();
    EXPECT_THAT(sent(), ElementsAre("EO=0", "EO=1"));
    silence("EO=0");
    ui->expectMessage("No Reply to Command: EO=0");  // and no "Communication Error!"
    w->EnableStat->click();
}

// Phase 1 asks SYNS and EO. The reply 0 unchecks the box, and that change sends EO=0 in the same
// tick. Only the last three commands are compared, because the tick's fixed queries come before
// them.
TEST_F(Outputs, TheEnableSwitchedOffOutsideIsWrittenBackWithinTheTick) {
    load();
    answer("EO", "0");
    ASSERT_EQ(w->AuxPhase(), 1);
    w->Timer1_Timer();
    EXPECT_FALSE(w->EnableStat->isChecked());
    const auto tick = sent();
    EXPECT_THAT(std::vector<std::string>(tick.end() - 3, tick.end()), ElementsAre("SYNS", "EO", "EO=0"));
}

struct LatchCase {
    const char* state;  // the "LTS" reply
    std::vector<std::string> commands;
};

// Each click first asks LTS: 0 leads to LT=1, 1 or 2 to LT=0, and a reply that is no number to no
// write. The 0 case stands twice so that it meets the box once checked and once unchecked, with
// the same result.
TEST_F(Outputs, TheDeviceLatchStateDecidesNotTheBox) {
    load();
    const std::vector<LatchCase> cases = {{"0", {"LTS", "LT=1"}}, {"0", {"LTS", "LT=1"}},
                                          {"1", {"LTS", "LT=0"}}, {"2", {"LTS", "LT=0"}},
                                          {"?LTS", {"LTS"}},      {"ON", {"LTS"}}};
    for (const auto& c : cases) {
        // Drops the reply set for the previous case, so that just the current one answers LTS.
        device->faults().clear();
        answer("LTS", c.state);
        w->EnableLatch->click();  // checks and unchecks the box in turn
        EXPECT_THAT(sent(), ElementsAreArray(c.commands)) << c.state;
    }
}

// Here no reply is scripted: the simulated device keeps its own latch state, so the second click
// disarms because the device reports the latch as triggered.
TEST_F(Outputs, ArmingTheLatchReachesTheDevice) {
    load();
    w->EnableLatch->click();
    EXPECT_THAT(sent(), ElementsAre("LTS", "LT=1"));
    device->setLatchInput(true);
    tickThroughPhase(4);
    EXPECT_EQ(text(w->LatchStat), "ON");
    // Discards the queries of the ticks, whose LTS would otherwise mix with the one the click
    // sends.
    sent();
    w->EnableLatch->click();
    EXPECT_THAT(sent(), ElementsAre("LTS", "LT=0"));
}

TEST_F(Outputs, AFailedLatchStateReadSendsNothingMore) {
    load();
    silence("LTS");
    ui->expectMessage("No Reply to Command: LTS");  // one message per lost link
    w->EnableLatch->click();
    EXPECT_THAT(sent(), ElementsAre("LTS"));
    EXPECT_FALSE(state.Open());
}

// The settings expected ahead of the switch command; the same list serves for switching on and
// off.
struct SyncCase {
    const char* condition;
    const char* position;
    const char* width;
    std::vector<std::string> on;
};

// The conditions map to 1 for "=", 2 for "<" and 3 for ">". Blanks around the position are
// dropped, and 12.5 goes out as 12, a value that fits both cutting the fraction and rounding to
// even.
TEST_F(Outputs, SyncSendsConditionPositionAndWidthThenSwitches) {
    load();
    const std::vector<SyncCase> cases = {
        {">", "1200", "5", {"SYNC=3", "SYNP=1200", "SYNT=5"}},
        {"=", " -40 ", "0", {"SYNC=1", "SYNP=-40", "SYNT=0"}},
        {"<", "12.5", "30", {"SYNC=2", "SYNP=12", "SYNT=30"}},
    };
    for (const auto& c : cases) {
        w->XSel->setCurrentText(c.condition);
        type(w->SyncPos, c.position);
        w->SynTimeX->setCurrentText(c.width);
        sent();  // choosing sends nothing
        w->SyncEnableX->click();
        auto on = c.on;
        on.push_back("SYNO");
        EXPECT_THAT(sent(), ElementsAreArray(on)) << c.condition;
        // Unchecking sends all three settings again before SYNF.
        w->SyncEnableX->click();
        auto off = c.on;
        off.push_back("SYNF");
        EXPECT_THAT(sent(), ElementsAreArray(off)) << c.condition;
    }
}

// The position is checked before anything goes out, so not even SYNC, which comes first in the
// order, is sent. The last case is one above the largest 32-bit signed value.
TEST_F(Outputs, ASyncPositionThatIsNoNumberSendsNothing) {
    load();
    for (const auto& [position, message] : std::vector<std::pair<const char*, const char*>>{
             {"abc", "Sync Pos: \"abc\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
             {"", "Sync Pos: \"\" is not a number from -2147483648 to 2147483647. Nothing was sent."},
             {"2147483648", "Sync Pos: \"2147483648\" is not a number from -2147483648 to 2147483647. Nothing was sent."}}) {
        type(w->SyncPos, position);
        ui->expectMessage(message);
        w->SyncEnableX->click();
        EXPECT_THAT(sent(), IsEmpty()) << position;
    }
}

TEST_F(Outputs, AFailedSyncSettingEndsTheSettings) {
    load();
    // After the load the position reads as 0, so the second setting is exactly this command.
    // Neither SYNT nor SYNO may follow its failure.
    silence("SYNP=0");
    ui->expectMessage("No Reply to Command: SYNP=0");  // one message per lost link
    w->SyncEnableX->click();
    EXPECT_THAT(sent(), ElementsAre("SYNC=1", "SYNP=0"));
}

TEST_F(Outputs, SyncOutputStateComesBackInThePoll) {
    load();
    type(w->SyncPos, "5000");
    w->SyncEnableX->click();
    tickThroughPhase(1);
    EXPECT_EQ(text(w->SyncStat), "WAITING");
}

TEST_F(Outputs, WhileLoadingOnlyTheLatchAndSyncBoxesStayQuiet) {
    load();
    // Set by hand to stand for the time inside Form_Load, when boxes change because of what the
    // device said and not because of a click.
    hvLink.Loading = true;
    w->EnableLatch->click();
    w->SyncEnableX->click();
    EXPECT_THAT(sent(), IsEmpty());
    w->DIOENABLE->click();
    w->EnableStat->click();
    EXPECT_THAT(sent(), ElementsAre("EDIO=1", "EO=0"));
}

TEST_F(Outputs, TheLoadWritesBackOnlyTheMoveTableModeAndTheEnable) {
    // Built without load(), since the replies must be in place before Form_Load asks for them.
    device = addSerialDevice(1, "01");
    answer("EDIO", "1");
    answer("LTS", "2");
    answer("SYNS", "1");
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
    w = std::make_unique<frmMain>(hvLink);
    w->Form_Load();
    // EO and EDIO are each followed by a write of the value just read. LTS and SYNS check their
    // boxes too, but nothing follows them.
    EXPECT_THAT(sent(), ElementsAre("DN", "VER", "DEC", "SSPDM", "EO", "EO=1", "ID", "VER", "DN", "HSPD",
                                    "LSPD", "ACC", "EDIO", "EDIO=1", "LTS", "SYNS"));
    EXPECT_TRUE(w->EnableLatch->isChecked());
    EXPECT_TRUE(w->SyncEnableX->isChecked());
    EXPECT_FALSE(hvLink.Loading);
}

TEST_F(Outputs, AnEnableReadThatIsNoNumberWritesNothingAtLoad) {
    device = addSerialDevice(1, "01");
    answer("EO", "?EO");
    modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
    w = std::make_unique<frmMain>(hvLink);
    w->Form_Load();
    EXPECT_TRUE(w->EnableStat->isChecked());
    const auto commands = sent();
    // Counts the write alone, because the EO query itself is expected among the commands.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "EO=1"), 0);
}

TEST_F(Outputs, OnAClosedLinkNothingIsSentAndTheLossIsSaidOnce) {
    load();
    // Gives the output clicks a reading first, so they are not quiet merely because nothing was
    // ever polled.
    pollOutputs();
    // Fails the link without a message, which leaves the loss to be reported by the clicks: one
    // message for all seven.
    state.ExchangeFailed();
    ui->expectMessage("Communication Error! (COM1, address 01)");  // once, the loss not said yet
    w->EnableLatch->click();
    w->SyncEnableX->click();
    clickArea(w->d1);
    clickArea(w->d2);
    w->DIOENABLE->click();
    w->EnableStat->click();
    w->clear->click();
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Outputs, ClearSendsClr) {
    load();
    w->clear->click();
    EXPECT_THAT(sent(), ElementsAre("CLR"));
    silence("CLR");
    ui->expectMessage("No Reply to Command: CLR");  // one message per lost link
    w->clear->click();
    EXPECT_FALSE(state.Open());
}

}  // namespace
