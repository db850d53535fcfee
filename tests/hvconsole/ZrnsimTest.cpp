// The console against a zrnsim process: RS-485 over a pseudo-terminal and USB over the socket bridge,
// with real ports and real waits.
#include <gmock/gmock.h>

#include <cstdlib>

#include "common/windows/ProgramEnd.h"
#include "hvconsole/CommType.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProgramFolder.h"

namespace {

class AgainstZrnsim : public ::testing::Test {
  protected:
    AgainstZrnsim() : sim({"--dir", dir.path(), "--hv", "05:19200:COM3", "--hv-usb", "05"}) {
        ::setenv("ZRN_COM3", sim.env("ZRN_COM3").c_str(), 1);
        ::setenv("ZRN_USB_DIR", sim.env("ZRN_USB_DIR").c_str(), 1);
        programEnd::setEndProgramHook([] {});
        state = {};
    }
    ~AgainstZrnsim() override {
        state = {};
        programEnd::setEndProgramHook({});
        programEnd::resetEndRequested();
        ::unsetenv("ZRN_COM3");
        ::unsetenv("ZRN_USB_DIR");
    }
    // Two status ticks in the main window, then what it shows.
    void poll(QDialog& window) {
        auto& w = dynamic_cast<frmMain&>(window);
        w.Timer1->stop();
        linked = state.LinkOpen;
        w.Timer1_Timer();
        w.Timer1_Timer();
        shown = {w.Version->text().toStdString(), w.SN->text().toStdString(), w.Stat->text().toStdString(),
                 w.Pos->text().toStdString(), w.AI1->text().toStdString()};
        stillLinked = state.LinkOpen;
    }

    modVeltrunic::MainLink hvLink;  // the console's link, as main owns it
    commLink::LinkState& state = hvLink.state;
    testsupport::TempFolder dir;
    testsupport::SimProcess sim;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    CommType start{hvLink};
    bool linked = false;
    bool stillLinked = false;
    std::vector<std::string> shown;
};

TEST_F(AgainstZrnsim, Rs485ReachesAPollingMainWindow) {
    ASSERT_TRUE(sim.ready());
    start.combo->setCurrentIndex(2);
    start.baudCom->setCurrentText("19200");
    start.DeviceIDCombo->setCurrentText("05");
    ui->onModal([this](QDialog& w) { poll(w); });
    start.Command25->click();
    EXPECT_TRUE(linked);
    EXPECT_TRUE(stillLinked);
    EXPECT_THAT(shown, ::testing::ElementsAre("V226", "HVQ05", "IDLE", "0", "0"));
}

TEST_F(AgainstZrnsim, UsbReachesAPollingMainWindow) {
    ASSERT_TRUE(sim.ready());
    std::string listed;
    ui->onModal([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        ASSERT_EQ(select.DeviceList->count(), 1);
        listed = select.DeviceList->item(0)->text().toStdString();
        select.DeviceList->setCurrentRow(0);
        select.cmdOK->click();
    });
    ui->onModal([this](QDialog& w) { poll(w); });
    start.Command1->click();
    EXPECT_EQ(listed, "ZRN-HV HVQ05 , Index=0");
    EXPECT_TRUE(linked);
    EXPECT_TRUE(stillLinked);
    EXPECT_THAT(shown, ::testing::ElementsAre("V226", "HVQ05", "IDLE", "0", "0"));
}

}  // namespace
