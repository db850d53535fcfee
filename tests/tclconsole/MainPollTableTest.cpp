// The main window's poll, each of its queries failing (silence, empty, "?", junk; once and for good)
// while the device answers the rest, on the RS-485 line.
#include <gmock/gmock.h>

#include "tclconsole/MainControlForm.h"
#include "tests/support/MainPollFaults.h"
#include "tests/tclconsole/TclRig.h"

namespace {

const std::vector<std::string> kQueries = {"AR",  "EX",     "PX",   "SPC", "DX",  "PS",  "LTP",
                                           "LTE", "LTS",    "SYNS", "CUR", "MST", "SLS", "DI",
                                           "DO",  "SASTAT", "SCV",  "EO",  "MM"};

class TclMainPollTable : public tclrig::Fixture,
                         public ::testing::WithParamInterface<testsupport::MainPollCase> {
  protected:
    // A device with values other than the window's design values everywhere it can have them.
    void load() {
        for (const char* c : {"PX=4321", "EX=1234", "INC", "SCV=1", "SYNO", "DO1=1", "DO3=1", "EO=1", "LT=1"})
            ASSERT_EQ(tcl->command(c), "OK") << c;
        tcl->setLatchInput(true);  // latches position and encoder
        tcl->setDigitalInputs(0b101010);
        tcl->setThreadState(0, sim::HvDevice::ThreadState::Paused, 17);
        w = std::make_unique<MainControlForm>(tclrig::StartLink());
        w->Form_Load();
        ASSERT_TRUE(w->State().Open());
        w->Timer1->stop();  // the run ticks it
        w->show();
    }
    std::map<std::string, std::string> shown() const {
        const auto t = [](const QLineEdit* b) { return b->text().toStdString(); };
        return {{"AR", w->AutoResponseOn ? "1" : "0"},
                {"EX", t(w->Enc)},
                {"PX", t(w->Pos)},
                {"SPC", t(w->ProgIndex)},
                {"DX", t(w->delta)},
                {"PS", t(w->Speed)},
                {"LTP", t(w->LatchPos)},
                {"LTE", t(w->LatchEnc)},
                {"LTS", t(w->LatchStat)},
                {"SYNS", t(w->SyncStat)},
                {"CUR", t(w->CurCurrent)},
                {"MST", t(w->Stat) +
                            testsupport::LampsShown({w->PosLim, w->Home, w->NegLim, w->LatchIn, w->ZIndex})},
                {"SLS", t(w->PosicheckStatus)},
                {"DI", testsupport::LampsShown({w->In[0], w->In[1], w->In[2], w->In[3], w->In[4], w->In[5]})},
                {"DO", testsupport::LampsShown({w->DO1, w->DO2, w->DO3})},
                {"SASTAT", t(w->ProgStatus)},
                {"SCV", testsupport::LampsShown({w->Scv})},
                {"EO", w->EnableStat->isChecked() ? "1" : "0"},
                {"MM", t(w->MoveMode)}};
    }

    std::unique_ptr<MainControlForm> w;
};

// The console says a lost link in its status box, not in a message box; an empty reply is a reply of
// no query's form.
TEST_P(TclMainPollTable, OneQueryFailing) {
    load();
    testsupport::MainPollWindow window{[this] { w->Timer1_Timer(); }, [this] { return shown(); },
                                       [this] { w->Command2->click(); }, [this] { return !w->isVisible(); }};
    testsupport::MainPollDevice d = testsupport::QuietConsoleDevice(
        tcl, kQueries, [this] { return loggedFrames(); }, [this] { return clock->nowMs(); });
    d.moving = "SPC";
    d.change = [this] { tcl->setThreadState(0, sim::HvDevice::ThreadState::Paused, 23); };
    d.changed = "23";
    testsupport::RunMainPollFault(*ui, GetParam(), window, d);
    EXPECT_NE(w->ComStatusDisplay->text().toStdString(), "Error") << "one query failing is no lost link";
}

INSTANTIATE_TEST_SUITE_P(Cells, TclMainPollTable, ::testing::ValuesIn(testsupport::MainPollCases(kQueries)),
                         testsupport::MainPollCaseName);

}  // namespace
