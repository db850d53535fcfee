// The status tick: its groups, its decoding and the lost link.
#include <gmock/gmock.h>

#include "tests/gbconsole/GbFixture.h"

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

TEST_F(Polling, AnErrorReplyToThePositionSkipsTheTickButTheGroupsTurn) {
    polling();
    answer("PX", "?PX", 1);
    EXPECT_THAT(tick(), ElementsAre("PX"));
    EXPECT_EQ(window->Pos->text(), "0");
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "DI", "DO"));
}

TEST_F(Polling, MotorStatusWords) {
    struct Case {
        const char* reply;
        const char* state;
        bool negLim, home, posLim;
    } cases[] = {
        {"66", "-LIM ERR", false, false, false},  {"8", "IDLE", false, true, false},
        {"192", "+LIM ERR", false, false, false}, {"49", "CONST", true, false, true},
        {"?MST", "before", false, false, false},
    };
    auto& w = polling();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        w.Stat->setText("before");
        for (Lamp* lamp : {w.NegLim, w.Home, w.PosLim})
            lamp->setLit(true);
        answer("MST", c.reply, 2);
        w.AuxPhase = 1;
        tick();
        EXPECT_EQ(w.Stat->text().toStdString(), c.state);
        EXPECT_EQ(w.NegLim->isLit(), c.negLim);
        EXPECT_EQ(w.Home->isLit(), c.home);
        EXPECT_EQ(w.PosLim->isLit(), c.posLim);
        EXPECT_EQ(w.MoveMode->text(), "ABS");
    }
}

TEST_F(Polling, InputsOutputsProgramStateEnableAndCurrent) {
    auto& w = polling();
    answer("DI", "2", 1);
    answer("DO", "1", 1);
    w.AuxPhase = 2;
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
        w.AuxPhase = 3;
        tick();
        EXPECT_EQ(w.ProgStatus->text().toStdString(), c.shown) << c.reply;
    }

    // The enable box follows "EO" and, as a click would, writes the state it has just read.
    w.AuxPhase = 4;
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "EO=1", "CCR", "PS"));
    EXPECT_TRUE(w.Enable->isChecked());
    w.AuxPhase = 4;
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "CCR", "PS")) << "no change, nothing written";
    ASSERT_EQ(gbDevice->command("EO=0"), "OK");
    ASSERT_EQ(gbDevice->command("ACR=250"), "OK");
    clock->advance(1000);
    w.AuxPhase = 4;
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "EO", "EO=0", "CCR", "PS"));
    EXPECT_FALSE(w.Enable->isChecked());
    EXPECT_EQ(w.curCurrent->text(), "250");
}

TEST_F(Polling, ALostLinkShowsComErrAlsoWhilePaused) {
    auto& w = polling();
    gbDevice->faults().add(gbtest::MakeFault(sim::FaultKind::Silence, "SPC"));
    ui->expectMessage("Communication Error!");
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC"));
    EXPECT_FALSE(w.linkOpen());
    ui->verify();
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
    w.AuxPhase = 3;
    EXPECT_THAT(tick(), IsEmpty());
    EXPECT_EQ(w.AuxPhase, 3);
    w.PausePolling = false;
    EXPECT_THAT(tick(), ElementsAre("PX", "SPC", "SASTAT"));
}

}  // namespace
