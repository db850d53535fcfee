// The main window's poll, each of its queries failing (silence, empty, "?", junk; once and for good)
// while the device answers the rest, on the RS-485 line.
#include <gmock/gmock.h>

#include "tests/support/MainPollFaults.h"
#include "tests/tcsconsole/TcsRig.h"

namespace {

const std::vector<std::string> kQueries = {"CUR", "PX", "EX", "MST", "EO", "MM", "DO", "SPC", "SASTAT"};

class TcsMainPollTable : public tcsrig::Fixture,
                         public ::testing::WithParamInterface<testsupport::MainPollCase> {
  protected:
    // A device of every feature with values other than the window's design values where it can have
    // them.
    void load() {
        device = addDevice("01", 9600, 322);
        for (const char* c : {"PX=4321", "EX=1234", "INC", "DO1=1", "EO=1"})
            ASSERT_EQ(device->command(c), "OK") << c;
        device->setThreadState(0, sim::HvDevice::ThreadState::Paused, 17);
        w = loadMain();
        ASSERT_TRUE(w->LinkOpen());
        w->Timer1->stop();  // the run ticks it
        w->show();
    }
    std::map<std::string, std::string> shown() const {
        const auto t = [](const QLineEdit* b) { return b->text().toStdString(); };
        return {{"CUR", t(w->Current)},
                {"PX", t(w->Pos)},
                {"EX", t(w->EncPos)},
                {"MST", t(w->Stat) + testsupport::LampsShown({w->NegLim, w->PosLim, w->Home})},
                {"EO", w->EnableStat->isChecked() ? "1" : "0"},
                {"MM", t(w->MoveMode)},
                {"DO", testsupport::LampsShown({w->InPosDO})},
                {"SPC", t(w->ProgIndex)},
                {"SASTAT", t(w->ProgStatus)}};
    }

    std::shared_ptr<sim::TcsDevice> device;
    std::unique_ptr<MainControlForm> w;
};

// The console says a lost link in its status box, not in a message box; an empty reply is a reply of
// no query's form.
TEST_P(TcsMainPollTable, OneQueryFailing) {
    load();
    testsupport::MainPollWindow window{[this] { w->Timer1_Timer(); }, [this] { return shown(); },
                                       [this] { w->Command2->click(); }, [this] { return !w->isVisible(); }};
    testsupport::MainPollDevice d = testsupport::QuietConsoleDevice(
        device, kQueries, [this] { return loggedFrames(); }, [this] { return clock->nowMs(); });
    d.moving = "SPC";
    d.change = [this] { device->setThreadState(0, sim::HvDevice::ThreadState::Paused, 23); };
    d.changed = "23";
    testsupport::RunMainPollFault(*ui, GetParam(), window, d);
    EXPECT_NE(w->ComStatusDisplay->text().toStdString(), "No Communication")
        << "one query failing is no lost link";
}

INSTANTIATE_TEST_SUITE_P(Cells, TcsMainPollTable, ::testing::ValuesIn(testsupport::MainPollCases(kQueries)),
                         testsupport::MainPollCaseName);

}  // namespace
