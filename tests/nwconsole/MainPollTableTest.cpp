// The main window's poll over TCP, each of its queries failing (silence, empty, "?", junk; once and
// for good) while the device answers the rest.
#include <gmock/gmock.h>

#include "tests/nwconsole/Rig.h"
#include "tests/support/MainPollFaults.h"

namespace {

// Runs the main window against a device whose poll queries fail one at a time, in the cases that
// MainPollCases makes from this list. The fixture hands the shared helper two sets of callbacks:
// one ticks, reads and closes the window, the other adds and clears faults and reads the log and
// the clock. The helper plays the case through them. The names here are also the keys of shown(),
// so a query added to the list needs an entry there.
const std::vector<std::string> kQueries = {"PX", "EX",  "DX",     "PS",  "MST", "SLS", "MM",  "SCV", "DO",
                                           "DI", "SPC", "SASTAT", "LTS", "LTP", "LTE", "ALM", "EO"};

using testsupport::LampsShown;

class MainPollTable : public nwtest::Rig, public ::testing::WithParamInterface<testsupport::MainPollCase> {
  protected:
    // Files what the window shows under the query that feeds it, lamps and check box turned into
    // text, so that two readings compare as plain maps. MST feeds a box and five lamps, joined
    // here into one string.
    std::map<std::string, std::string> shown() const {
        const Form1& w = *main;
        const auto t = [](const QLineEdit* b) { return b->text().toStdString(); };
        return {{"PX", t(w.Pos)},
                {"EX", t(w.Enc)},
                {"DX", t(w.delta)},
                {"PS", t(w.Speed)},
                {"MST", t(w.Stat) + LampsShown({w.PosLim, w.Home, w.NegLim, w.LatchIn, w.ZIndex})},
                {"SLS", t(w.PosicheckStatus)},
                {"MM", t(w.MM)},
                {"SCV", LampsShown({w.Scv})},
                {"DO", LampsShown({w.InPosDO, w.AlarmDO})},
                {"DI", LampsShown({w.StartDI, w.AbortDI})},
                {"SPC", t(w.ProgIndex)},
                {"SASTAT", t(w.ProgStatus)},
                {"LTS", t(w.Text1)},
                {"LTP", t(w.Text2)},
                {"LTE", t(w.Text3)},
                {"ALM", LampsShown({w.Alarm})},
                {"EO", w.EnableStat->isChecked() ? "1" : "0"}};
    }
    Form1* main = nullptr;
};

TEST_P(MainPollTable, OneQueryFailing) {
    // Values other than the window's design values wherever the device has them.
    for (const char* c : {"PX=4321", "EX=1234", "INC", "SCV=1", "DO1=1", "EO=1"})
        ASSERT_EQ(nw->command(c), "OK") << c;
    // The latch is armed before its input goes on, and after PX and EX were set above, so there is
    // something other than zero to capture.
    ASSERT_EQ(nw->command("LT=1"), "OK");
    nw->setLatchInput(true);  // latches position and encoder
    nw->setDigitalInputs(0b01);
    nw->setAlarm(true);
    nw->setThreadState(0, sim::HvDevice::ThreadState::Paused, 17);
    main = connect();
    ASSERT_NE(main, nullptr);
    main->show();
    testsupport::MainPollWindow window{[this] { main->Timer1_Timer(); }, [this] { return shown(); },
                                       [this] { main->Command8->click(); },
                                       [this] { return !main->isVisible() && !main->Timer1->isActive(); }};
    testsupport::MainPollDevice d;
    d.queries = kQueries;
    d.addFault = [this](const sim::Fault& f) { nw->faults().add(f); };
    d.clearFaults = [this] { nw->faults().clear(); };
    d.frames = [this] { return loggedFrames(); };
    d.nowMs = [this] { return clock->nowMs(); };
    d.moving = "SPC";
    // Only the program index moves, from 17 to 23; the thread stays Paused, so SASTAT reads the
    // same before and after.
    d.change = [this] { nw->setThreadState(0, sim::HvDevice::ThreadState::Paused, 23); };
    d.changed = "23";
    testsupport::RunMainPollFault(*ui, GetParam(), window, d);
}

INSTANTIATE_TEST_SUITE_P(Cells, MainPollTable, ::testing::ValuesIn(testsupport::MainPollCases(kQueries)),
                         testsupport::MainPollCaseName);

}  // namespace
