// The USB device choice and USBHandle.ini.
#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>

#include "hvconsole/CommType.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture for the way from the start window through frmSelect to frmMain. Handlers given to
// onModal are used up in the order the windows open, so each test registers them in that order
// before it clicks.
class DeviceChoice : public rig::Fixture {
  protected:
    DeviceChoice() : start(std::make_unique<CommType>(hvLink)) {}
    // Runs the USB button; `inChoice` acts inside the device choice window, and the main window
    // follows it when `mainFollows`.
    void chooseUsb(std::function<void(frmSelect&)> inChoice, bool mainFollows = false) {
        // The cast to a reference throws if a window other than frmSelect opens first, so a wrong
        // order cannot pass unnoticed.
        ui->onModal([inChoice](QDialog& w) { inChoice(dynamic_cast<frmSelect&>(w)); });
        if (mainFollows)
            ui->onModal();
        // click() runs the whole chain of modal windows before it returns; whatever a test checks
        // afterwards is the state once they have all closed.
        start->Command1->click();
    }
    // `times` is the number of opens that fail: 1 lets a retry succeed, 2 makes the retry fail as
    // well.
    static void failOpens(sim::Device& d, int times) {
        d.faults().add(rig::MakeFault(sim::FaultKind::UsbOpenFail, "*", times));
    }
    // `row` is the position in the filtered list, which is not always the library's device index.
    static void pick(frmSelect& w, int row) {
        w.DeviceList->setCurrentRow(row);
        w.cmdOK->click();
    }
    std::vector<std::string> items(const frmSelect& w) const {
        std::vector<std::string> out;
        for (int i = 0; i < w.DeviceList->count(); ++i)
            out.push_back(w.DeviceList->item(i)->text().toStdString());
        return out;
    }

    std::unique_ptr<CommType> start;
    std::shared_ptr<sim::HvDevice> device = hv("02");
    // The open failure no longer ends the program; the words that announced it are gone.
    const std::string kOpenError = "Error opening device. Reset hardware and try again.";
};

// The tag is matched without regard to case: "Zrn-hvq02" is listed and "ZRN-GBQ01" is not. The one
// listed device is in row 0 but keeps index 1, and that index is opened and recorded.
TEST_F(DeviceChoice, ListsOnlyDevicesCarryingTheTagAndOpensTheChosenIndex) {
    setUsbDevices({std::make_shared<rig::NamedHv>(clock, "01", "ZRN-GBQ01 Device"),
                   std::make_shared<rig::NamedHv>(clock, "02", "Zrn-hvq02 Device")});
    std::vector<std::string> listed;
    bool linked = false;
    ui->onModal([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        listed = items(select);
        pick(select, 0);
    });
    // The link is sampled while the main window is up, because it is closed again by the time
    // click() returns.
    ui->onModal([&](QDialog&) { linked = state.Open(); });
    start->Command1->click();
    EXPECT_THAT(listed, ElementsAre("Zrn-hvq02 Device , Index=1"));
    EXPECT_TRUE(linked);
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect", "frmMain"));
    const std::string handle = std::to_string(state.UsbHandle);
    // Each line of the file is the device index, a comma and the handle, ended by CR LF.
    EXPECT_EQ(readExeFile("USBHandle.ini"), "1," + handle + "\r\n");
    EXPECT_THAT(usbCalls->closed, ElementsAre(state.UsbHandle));  // closed with the main window
}

TEST_F(DeviceChoice, OkWithNothingSelectedAsksForADevice) {
    setUsbDevices({device});
    ui->expectMessage("Please select a Veltrunic device first.");
    chooseUsb([](frmSelect& w) { w.cmdOK->click(); });
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect"));
}

// The choice opens as OK finds it: no line chosen, none lit as if it were; the line the user then
// takes with the keyboard is the one opened.
TEST_F(DeviceChoice, NoLineLooksChosenUntilTheUserTakesOne) {
    // Two devices with different names, so that the DN reply at the end tells which line was
    // opened.
    setUsbDevices({hv("01"), device});
    ui->expectMessage("Please select a Veltrunic device first.");
    ui->onModal([](QDialog& d) {
        auto& w = dynamic_cast<frmSelect&>(d);
        // Lets the pending show and focus events arrive before the focus is checked.
        QApplication::processEvents();
        ASSERT_TRUE(w.DeviceList->hasFocus()) << "the list takes the keys";
        EXPECT_EQ(w.DeviceList->currentItem(), nullptr);
        EXPECT_TRUE(w.DeviceList->selectedItems().isEmpty());
        w.cmdOK->click();
        EXPECT_TRUE(w.isVisible());
        // With no current line the first Down takes row 0 and the second moves to row 1, the
        // device that answers HVQ02.
        QTest::keyClick(w.DeviceList, Qt::Key_Down);
        QTest::keyClick(w.DeviceList, Qt::Key_Down);
        ASSERT_EQ(w.DeviceList->selectedItems().size(), 1);
        w.cmdOK->click();
    });
    std::string name;
    // Asks the device itself over the open link, so the check does not depend on the text in the
    // list.
    ui->onModal([&](QDialog&) { modVeltrunic::Link(hvLink).SendReceive("DN", name); });
    start->Command1->click();
    EXPECT_EQ(name, "HVQ02");
}

// The line "0,77" has the index being opened, so its handle is closed and the open is tried once
// more. The retry succeeds and the new handle replaces 77 in the file.
TEST_F(DeviceChoice, AFailedOpenClosesTheRecordedHandleAndRetries) {
    failOpens(*device, 1);
    setUsbDevices({device});
    writeExeFile("USBHandle.ini", "0,77\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 0); }, true);
    // front() on an empty vector is undefined, hence the assertion. Only the first close is
    // compared, since the live handle is closed later with the main window.
    ASSERT_FALSE(usbCalls->closed.empty());
    EXPECT_EQ(usbCalls->closed.front(), 77);
    EXPECT_EQ(readExeFile("USBHandle.ini"), "0," + std::to_string(state.UsbHandle) + "\r\n");
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect", "frmMain"));
    EXPECT_EQ(programEnds, 0);
}

// Index 1 is picked and the file holds "11,55": the whole number must match, not its first digit.
// Just one open is set to fail, so a wrongly made retry would succeed and show up as a main
// window.
TEST_F(DeviceChoice, ALineOfAnotherIndexIsNoRemedy) {
    failOpens(*device, 1);
    setUsbDevices({hv("01"), device});
    writeExeFile("USBHandle.ini", "11,55\r\n");
    ui->expectMessage(kOpenError);
    chooseUsb([](frmSelect& w) { pick(w, 1); });
    EXPECT_THAT(usbCalls->closed, IsEmpty());
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(state.Open());
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect"));
    EXPECT_EQ(readExeFile("USBHandle.ini"), "11,55\r\n");
}

// Both the first open and the retry after closing 77 fail. That gives one message, no main window
// and a start window that can be used again.
TEST_F(DeviceChoice, ASecondFailedOpenReturnsToTheStartWindow) {
    failOpens(*device, 2);
    setUsbDevices({device});
    writeExeFile("USBHandle.ini", "0,77\r\n");
    ui->expectMessage(kOpenError);
    chooseUsb([](frmSelect& w) { pick(w, 0); });
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(state.Open());
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect"));
    EXPECT_TRUE(start->Command1->isEnabled());
}

// The line for index 0 is rewritten in its place between the others. The last line had no line end
// and gains one when the file is written back.
TEST_F(DeviceChoice, TheIndexLineIsReplacedAndOtherLinesStay) {
    setUsbDevices({device});
    writeExeFile("USBHandle.ini", "3,9\r\n0,41\r\n5,7");
    chooseUsb([](frmSelect& w) { pick(w, 0); }, true);
    EXPECT_EQ(readExeFile("USBHandle.ini"), "3,9\r\n0," + std::to_string(state.UsbHandle) + "\r\n5,7\r\n");
}

// "A" and "B" lack the tag, so row 0 is the device with index 2. The file has no line for 2, so
// one is added after the existing line.
TEST_F(DeviceChoice, ANewIndexIsAppended) {
    setUsbDevices({std::make_shared<rig::NamedHv>(clock, "01", "A"),
                   std::make_shared<rig::NamedHv>(clock, "03", "B"), device});
    writeExeFile("USBHandle.ini", "3,9\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 0); }, true);
    EXPECT_EQ(readExeFile("USBHandle.ini"), "3,9\r\n2," + std::to_string(state.UsbHandle) + "\r\n");
}

// A library whose device count call fails although a device is attached.
class FailingCount : public rig::UsbCloseRecorder {
  public:
    using rig::UsbCloseRecorder::UsbCloseRecorder;
    // The count is still filled in and only the return value reports failure, so a caller that
    // looked at the count alone would go on as if the device could be used.
    int getNumDevices(int& count) override {
        rig::UsbCloseRecorder::getNumDevices(count);
        return 0;
    }
};

struct NoDeviceCase {
    std::vector<std::string> products;
    bool countFails;
};
void PrintTo(const NoDeviceCase& c, std::ostream* os) {
    *os << c.products.size() << " devices" << (c.countFails ? ", count fails" : "");
}

class NoDevice : public DeviceChoice, public ::testing::WithParamInterface<NoDeviceCase> {};

// No device: the message, and back to the start window, which stays usable; nothing ends.
TEST_P(NoDevice, ReturnsToTheStartWindow) {
    std::vector<std::shared_ptr<sim::Device>> devices;
    for (const auto& product : GetParam().products)
        devices.push_back(std::make_shared<rig::NamedHv>(clock, "01", product));
    setUsbDevices(devices);
    std::shared_ptr<FailingCount> failing;
    if (GetParam().countFails) {
        failing = std::make_shared<FailingCount>(*usbCalls);
        // Swapped in after setUsbDevices, so it takes effect for the click below.
        platform::setUsbBackend(failing);
    }
    ui->expectMessage("Error finding USB device.");
    // No modal handler is registered, because neither the choice nor the main window may open.
    start->Command1->click();
    EXPECT_THAT(ui->modalWindows(), IsEmpty());
    EXPECT_FALSE(state.Open());
    EXPECT_THAT(usbCommands(), IsEmpty());
    EXPECT_EQ(programEnds, 0);
    // The backend is one pointer for the whole process, so the fixture's recorder is put back
    // before the test ends.
    platform::setUsbBackend(usbCalls);
}

// A device without the tag, an empty bus, and a matching device whose count call fails must all
// end in the same way.
INSTANTIATE_TEST_SUITE_P(Lists, NoDevice,
                         ::testing::Values(NoDeviceCase{{"ZRN-GBQ01"}, false}, NoDeviceCase{{}, false},
                                           NoDeviceCase{{"ZRN-HVQ01"}, true}));

// The device is unplugged while the main window polls; the user closes the main window and
// chooses USB again: the start window comes back, and RS-485 still works from it.
TEST_F(DeviceChoice, UsbLostThenChosenAgainReturnsToTheStartWindow) {
    // MST is not among the load's commands, so the main window starts normally and the device
    // disappears at the first poll.
    device->faults().add(rig::MakeFault(sim::FaultKind::Vanish, "MST"));
    setUsbDevices({device});
    ui->onModal([](QDialog& w) { pick(dynamic_cast<frmSelect&>(w), 0); });
    ui->expectMessage("Error communication.");  // one message per lost link
    ui->onModal([](QDialog& w) {
        auto& main = dynamic_cast<frmMain&>(w);
        // The ticks are called by hand to fix their number. The first one loses the link; the
        // second finds it closed and must add no further message.
        main.Timer1_Timer();
        main.Timer1_Timer();  // one message for the lost link
        main.Command8->click();
    });
    start->Command1->click();
    EXPECT_FALSE(state.Open());

    ui->expectMessage("Error finding USB device.");
    // The vanished device is no longer counted, so this click ends in the message without opening
    // a window, and the window list below stays at two.
    start->Command1->click();
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect", "frmMain"));
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(state.Open());

    addSerialDevice(1, "01", 9600);
    ui->onModal();
    start->Command25->click();
    // The list of windows grows over the whole test; the third entry is the main window opened
    // over RS-485.
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect", "frmMain", "frmMain"));
    EXPECT_EQ(programEnds, 0);
}

// Cancel in the choice ends the program, while a failed open or a missing device leads back to the
// start window.
TEST_F(DeviceChoice, CancelEndsTheProgram) {
    setUsbDevices({device});
    chooseUsb([](frmSelect& w) { w.cmdCancel->click(); });
    EXPECT_EQ(programEnds, 1);
    EXPECT_THAT(ui->modalWindows(), ElementsAre("frmSelect"));
}

}  // namespace
