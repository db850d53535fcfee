// The main window's poll over USB, each of its queries failing (silence, empty, "?", junk; once and
// for good) while the device answers the rest.
#include <gmock/gmock.h>

#include "tests/gbconsole/GbFixture.h"
#include "tests/support/MainPollFaults.h"

namespace {

const std::vector<std::string> kQueries = {"PX", "SPC", "MM", "MST", "DI", "DO", "SASTAT", "EO", "CCR", "PS"};

using testsupport::LampsShown;

class MainPollTable : public gbtest::Fixture, public ::testing::WithParamInterface<testsupport::MainPollCase> {
  protected:
    std::map<std::string, std::string> shown() const {
        const MainControlForm& w = *window;
        const auto t = [](const QLineEdit* b) { return b->text().toStdString(); };
        return {{"PX", t(w.Pos)},
                {"SPC", t(w.ProgIndex)},
                {"MM", t(w.MoveMode)},
                {"MST", t(w.Stat) + LampsShown({w.PosLim, w.Home, w.NegLim})},
                {"DI", LampsShown({w.In1, w.In2})},
                {"DO", LampsShown({w.DO1, w.DO2})},
                {"SASTAT", t(w.ProgStatus)},
                {"EO", w.Enable->isChecked() ? "1" : "0"},
                {"CCR", t(w.curCurrent)},
                {"PS", t(w.curSpeed)}};
    }
};

TEST_P(MainPollTable, OneQueryFailing) {
    auto& w = polling(316);
    // Values other than the window's design values wherever the device has them.
    for (const char* c : {"PX=4321", "INC", "DO1=1", "ACR=250"})
        ASSERT_EQ(gbDevice->command(c), "OK") << c;
    gbDevice->setDigitalInputs(0b01);
    gbDevice->setThreadState(0, sim::HvDevice::ThreadState::Paused, 17);
    w.show();
    testsupport::MainPollWindow window{[&w] { w.Timer1_Timer(); }, [this] { return shown(); },
                                       [&w] { w.Close->click(); }, [&w] { return !w.Timer1->isActive(); }};
    testsupport::MainPollDevice d;
    d.queries = kQueries;
    d.addFault = [this](const sim::Fault& f) { gbDevice->faults().add(f); };
    d.clearFaults = [this] { gbDevice->faults().clear(); };
    d.frames = [this] { return loggedFrames(); };
    d.nowMs = [this] { return clock->nowMs(); };
    d.emptyIsAnswer = {"SASTAT"};  // the link passes an empty reply to an "SA" command on
    d.moving = "SPC";
    d.change = [this] { gbDevice->setThreadState(0, sim::HvDevice::ThreadState::Paused, 23); };
    d.changed = "23";
    testsupport::RunMainPollFault(*ui, GetParam(), window, d);
}

INSTANTIATE_TEST_SUITE_P(Cells, MainPollTable, ::testing::ValuesIn(testsupport::MainPollCases(kQueries)),
                         testsupport::MainPollCaseName);

}  // namespace
