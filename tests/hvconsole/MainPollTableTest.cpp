// The main window's poll, each of its queries failing (silence, empty, "?", junk; once and for good)
// while the device answers the rest, over RS-485 and USB.
#include <gmock/gmock.h>

#include "common/link/UsbDevices.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/MainPollFaults.h"

namespace {

// Polls a simulated device from the main window while one query fails, once for every pairing of a
// link with a fault case. Each test primes the device, loads the window on the chosen link and
// hands both, wrapped in callbacks, to a shared runner that carries out the case. The query names
// are the source of the cases and also the keys under which shown() reports the controls, so a
// query added here needs an entry there too.
const std::vector<std::string> kQueries = {"MM",  "SASTAT", "SPC", "DX",  "PX", "EX", "PS",
                                           "MST", "SLS",    "SCV", "SYNS", "EO", "AI1", "AI2",
                                           "ALM", "DI",     "DO",  "LTS", "LTP", "LTE"};

using testsupport::LampsShown;

// The name becomes the start of the test name, so it may hold only letters, digits and
// underscores.
struct Link {
    const char* name;
    bool usb;
};

class MainPollTable : public rig::Fixture,
                      public ::testing::WithParamInterface<std::tuple<Link, testsupport::MainPollCase>> {
  protected:
    // A device with values other than the window's design values everywhere it can have them.
    void prime(sim::HvDevice& d) {
        for (const char* c : {"PX=4321", "EX=1234", "INC", "SCV=1", "SYNO", "DO1=1", "EO=1"})
            ASSERT_EQ(d.command(c), "OK") << c;
        // Sent after PX and EX have their values and before the latch input comes on, so that what
        // gets latched is not zero.
        ASSERT_EQ(d.command("LT=1"), "OK");
        d.setLatchInput(true);  // latches position and encoder
        // Alternating bits, so neighbouring input lamps differ and a mix-up between them would
        // show.
        d.setDigitalInputs(0b101010);
        d.setAnalogInputs(512, 77);
        d.setAlarm(true);
        d.setThreadState(0, sim::HvDevice::ThreadState::Paused, 17);
    }
    void load(bool usb) {
        device = hv("01");
        // Done before the window loads, so that its very first reads already find these values.
        prime(*device);
        w = loadMainOn(device, usb);
        w->show();
    }
    // Gives what the window shows for each query. Where a reply drives several controls, they are
    // joined into one string: MST is the status text followed by its five lamps.
    std::map<std::string, std::string> shown() const {
        const auto t = [](const QLineEdit* b) { return b->text().toStdString(); };
        return {{"MM", t(w->MM)},
                {"SASTAT", t(w->ProgStatus)},
                {"SPC", t(w->ProgIndex)},
                {"DX", t(w->delta)},
                {"PX", t(w->Pos)},
                {"EX", t(w->Enc)},
                {"PS", t(w->Speed)},
                {"MST", t(w->Stat) + LampsShown({w->PosLim, w->Home, w->NegLim, w->LatchIn, w->ZIndex})},
                {"SLS", t(w->PosicheckStatus)},
                {"SCV", LampsShown({w->Scv})},
                {"SYNS", t(w->SyncStat)},
                {"EO", w->EnableStat->isChecked() ? "1" : "0"},
                {"AI1", t(w->AI1)},
                {"AI2", t(w->AI2)},
                {"ALM", LampsShown({w->Alarm})},
                {"DI", LampsShown({w->StartDI, w->AbortDI, w->In1, w->In2, w->In3, w->In4})},
                {"DO", LampsShown({w->InPosDO, w->AlarmDO})},
                {"LTS", t(w->LatchStat)},
                {"LTP", t(w->LatchPos)},
                {"LTE", t(w->LatchEnc)}};
    }

    std::shared_ptr<sim::HvDevice> device;
    std::unique_ptr<frmMain> w;
};

TEST_P(MainPollTable, OneQueryFailing) {
    const auto& [link, c] = GetParam();
    load(link.usb);
    // The callbacks are, in order, one timer tick, the shown values, the click that closes, and
    // the test for closed, which needs the window hidden and its timer stopped.
    testsupport::MainPollWindow window{[this] { w->Timer1_Timer(); }, [this] { return shown(); },
                                       [this] { w->Command8->click(); },
                                       [this] { return !w->isVisible() && !w->Timer1->isActive(); }};
    testsupport::MainPollDevice d;
    d.queries = kQueries;
    d.addFault = [this](const sim::Fault& f) { device->faults().add(f); };
    d.clearFaults = [this] { device->faults().clear(); };
    d.frames = [this] { return loggedFrames(); };
    d.nowMs = [this] { return clock->nowMs(); };
    if (!link.usb)
        d.emptyIsAnswer = {"SASTAT"};  // the serial link passes an empty reply to "SA" commands on
    // AI1 goes from 512 to 900 while AI2 keeps its 77, which gives the runner a value that visibly
    // changes during the poll.
    d.moving = "AI1";
    d.change = [this] { device->setAnalogInputs(900, 77); };
    d.changed = "900";
    testsupport::RunMainPollFault(*ui, c, window, d);
}

std::string Name(const ::testing::TestParamInfo<std::tuple<Link, testsupport::MainPollCase>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           testsupport::MainPollCaseName({std::get<1>(info.param), info.index});
}

// Combine pairs both links with every fault case, and Name turns each pair into a name such as one
// beginning with RS485_.
INSTANTIATE_TEST_SUITE_P(Cells, MainPollTable,
                         ::testing::Combine(::testing::Values(Link{"RS485", false}, Link{"USB", true}),
                                            ::testing::ValuesIn(testsupport::MainPollCases(kQueries))),
                         Name);

}  // namespace
