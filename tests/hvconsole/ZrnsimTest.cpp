// The console against a zrnsim process: RS-485 over a pseudo-terminal and USB over the socket bridge,
// with real ports and real waits.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include "common/windows/ProgramEnd.h"
#include <QLineEdit>
#include <QPushButton>

#include "hvconsole/CommType.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// A ZRN-HV at address 05 on COM3 at 19200 baud and on USB.
const std::vector<std::string> kBothRoads = {"--hv", "05:19200:COM3", "--hv-usb", "05"};

class AgainstZrnsim : public ::testing::Test {
  protected:
    explicit AgainstZrnsim(const std::vector<std::string>& options = kBothRoads) : sim(dir.path(), options) {
        ::setenv("ZRN_COM3", sim.env("ZRN_COM3").c_str(), 1);
        ::setenv("ZRN_USB_DIR", sim.env("ZRN_USB_DIR").c_str(), 1);
        programEnd::setEndProgramHook([] {});
        state = {};
    }
    ~AgainstZrnsim() override {
        state = {};
        programEnd::setEndProgramHook({});
        ::unsetenv("ZRN_COM3");
        ::unsetenv("ZRN_USB_DIR");
    }
    // The device choice the start window shows next picks the one USB device.
    void chooseTheUsbDevice() {
        ui->onModal([](QDialog& w) {
            auto& select = dynamic_cast<frmSelect&>(w);
            select.DeviceList->setCurrentRow(0);
            select.cmdOK->click();
        });
    }
    // Two status ticks in the main window, then what it shows.
    void poll(QDialog& window) {
        auto& w = dynamic_cast<frmMain&>(window);
        w.Timer1->stop();
        linked = state.Open();
        w.Timer1_Timer();
        w.Timer1_Timer();
        shown = {w.Version->text().toStdString(), w.SN->text().toStdString(), w.Stat->text().toStdString(),
                 w.Pos->text().toStdString(), w.AI1->text().toStdString()};
        stillLinked = state.Open();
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

// The position query's reply is empty once: one message, then the probe opens the device again through
// the socket bridge, asks its name, and the poll goes on.
class UsbFailsOnce : public AgainstZrnsim {
  protected:
    UsbFailsOnce() : AgainstZrnsim({"--hv-usb", "05", "--fault", "05:empty:PX:1"}) {}
};

TEST_F(UsbFailsOnce, TheProbeTakesTheDeviceBackAndThePollGoesOn) {
    ASSERT_TRUE(sim.ready());
    ui->allowAnyMessages();
    bool lost = false;
    bool back = false;
    std::string position;
    chooseTheUsbDevice();
    ui->onModal([&](QDialog& window) {
        auto& w = dynamic_cast<frmMain&>(window);
        w.Timer1->stop();
        w.Timer1_Timer();
        lost = !state.Open();
        for (int i = 0; i < 50 && !back; ++i) {  // five seconds at most
            platform::Sleep(100);
            w.Timer1_Timer();
            back = state.Open() && !w.Pos->text().isEmpty();
        }
        position = w.Pos->text().toStdString();
        w.Command8->click();
    });
    start.Command1->click();
    EXPECT_TRUE(lost);
    EXPECT_TRUE(back);
    EXPECT_EQ(position, "0");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages().front().text, "Error communication.");
    const auto frames = sim.framesIn();
    const auto px = std::find(frames.begin(), frames.end(), "PX");
    ASSERT_NE(px, frames.end());
    const auto dn = std::find(px, frames.end(), "DN");
    EXPECT_NE(dn, frames.end()) << "the device identified again after the failed query";
    EXPECT_NE(std::find(dn, frames.end(), "PX"), frames.end()) << "the poll asks the position again";
}

// The advanced setup window's load loses the USB device at one query (the device answers again after
// it): the user's Upload opens the device again at once, reads every setting, and Down writes them back.
class UsbSetupFailsOnce : public AgainstZrnsim {
  protected:
    UsbSetupFailsOnce() : AgainstZrnsim({"--hv-usb", "05", "--fault", "05:empty:SLT:1"}) {}
};

TEST_F(UsbSetupFailsOnce, TheUsersUploadTakesTheDeviceAgainAndDownWritesWhatItRead) {
    ASSERT_TRUE(sim.ready());
    ui->allowAnyMessages();
    bool lostAtLoad = false;
    std::string tolerance;
    std::vector<std::string> frames;
    chooseTheUsbDevice();
    ui->onModal([&](QDialog& window) {
        auto& w = dynamic_cast<frmMain&>(window);
        w.Timer1->stop();
        w.Timer1_Timer();  // the device's status: idle
        w.Timer1_Timer();
        ui->onModal([&](QDialog& chooser) {
            ui->onModal([&](QDialog& setup) {
                lostAtLoad = !state.Open();
                setup.findChild<QPushButton*>("UploadPar")->click();
                tolerance = setup.findChild<QLineEdit*>("PosicheckTolRange")->text().toStdString();
                setup.findChild<QPushButton*>("DownloadPar")->click();
                frames = sim.framesIn();
                setup.reject();
            });
            chooser.findChild<QPushButton*>("Command2")->click();
            chooser.reject();
        });
        w.SetupButton->click();
        w.Command8->click();
    });
    start.Command1->click();
    EXPECT_TRUE(lostAtLoad);
    EXPECT_FALSE(tolerance.empty());
    std::vector<std::string> texts;
    for (const auto& m : ui->messages())
        texts.push_back(m.text);
    EXPECT_THAT(texts, ::testing::ElementsAre("Error communication.", "Settings uploaded!", "Settings downloaded!"));
    const auto second = std::find(std::find(frames.begin(), frames.end(), "SLT") + 1, frames.end(), "SLT");
    ASSERT_NE(second, frames.end()) << "the Upload asked again";
    EXPECT_NE(std::find(second, frames.end(), "RT"), frames.end()) << "and read to the last setting";
    EXPECT_NE(std::find(second, frames.end(), "SLT=" + tolerance), frames.end());
    EXPECT_EQ(frames.back(), "STORE");
}

}  // namespace
