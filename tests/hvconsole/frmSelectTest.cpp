// The USB device choice and USBHandle.ini.
#include <gmock/gmock.h>

#include "hvconsole/CommType.h"
#include "hvconsole/frmSelect.h"
#include "hvconsole/modVeltrunic.h"
#include "tests/hvconsole/Rig.h"

using modVeltrunic::state;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class DeviceChoice : public rig::Fixture {
protected:
    void SetUp() override {
        rig::Fixture::SetUp();
        start = std::make_unique<CommType>();
    }
    // Runs the USB button; `inChoice` acts inside the device choice window.
    void chooseUsb(std::function<void(frmSelect&)> inChoice) {
        ui->modalActions.push_back([inChoice](QDialog& w) {
            inChoice(dynamic_cast<frmSelect&>(w));
            return 0;
        });
        start->Command1->click();
    }
    static void pick(frmSelect& w, int row) {
        w.DeviceList->setCurrentRow(row);
        w.cmdOK->click();
    }
    std::vector<std::string> items(const frmSelect& w) const {
        std::vector<std::string> out;
        for (int i = 0; i < w.DeviceList->count(); ++i) out.push_back(w.DeviceList->item(i)->text().toStdString());
        return out;
    }

    rig::HvDevice device{"02"};
    std::unique_ptr<CommType> start;
    const std::string kOpenError = "Error opening device. Application is aborting. Reset hardware and try again.";
};

TEST_F(DeviceChoice, ListsOnlyDevicesCarryingTheTagAndOpensTheChosenIndex) {
    usb->devices = {{"ZRN-GBQ01 Device", nullptr}, {"Zrn-hvq02 Device", &device}};
    std::vector<std::string> listed;
    bool linked = false;
    ui->modalActions.push_back([&](QDialog& w) {
        auto& select = dynamic_cast<frmSelect&>(w);
        listed = items(select);
        pick(select, 0);
        return 0;
    });
    ui->modalActions.push_back([&](QDialog&) {
        linked = state.LinkOpen;
        return 0;
    });
    start->Command1->click();
    EXPECT_THAT(listed, ElementsAre("Zrn-hvq02 Device , Index=1"));
    EXPECT_TRUE(linked);
    EXPECT_THAT(ui->modalShown, ElementsAre("frmSelect", "frmMain"));
    EXPECT_EQ(readExeFile("USBHandle.ini"), "1,100\r\n");
    EXPECT_THAT(usb->closed, ElementsAre(100));  // closed with the main window
    EXPECT_THAT(ui->messages, IsEmpty());
}

TEST_F(DeviceChoice, OkWithNothingSelectedAsksForADevice) {
    usb->devices = {{"HVQ02", &device}};
    chooseUsb([](frmSelect& w) { w.cmdOK->click(); });
    EXPECT_THAT(ui->messages, ElementsAre("Please select a Veltrunic device first."));
    EXPECT_THAT(ui->modalShown, ElementsAre("frmSelect"));
}

TEST_F(DeviceChoice, AFailedOpenClosesTheRecordedHandleAndRetries) {
    usb->devices = {{"HVQ02", &device, 1}};
    writeExeFile("USBHandle.ini", "0,77\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 0); });
    EXPECT_EQ(usb->closed.front(), 77);
    EXPECT_EQ(readExeFile("USBHandle.ini"), "0,100\r\n");
    EXPECT_THAT(ui->modalShown, ElementsAre("frmSelect", "frmMain"));
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DeviceChoice, ALineOfAnotherIndexIsNoRemedy) {
    usb->devices = {{"HVQ01", nullptr}, {"HVQ02", &device, 1}};
    writeExeFile("USBHandle.ini", "11,55\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 1); });
    EXPECT_THAT(usb->closed, IsEmpty());
    EXPECT_THAT(ui->messages, ElementsAre(kOpenError));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(readExeFile("USBHandle.ini"), "11,55\r\n");
}

TEST_F(DeviceChoice, ASecondFailedOpenEndsTheProgram) {
    usb->devices = {{"HVQ02", &device, 2}};
    writeExeFile("USBHandle.ini", "0,77\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 0); });
    EXPECT_THAT(ui->messages, ElementsAre(kOpenError));
    EXPECT_EQ(programEnds, 1);
}

TEST_F(DeviceChoice, TheIndexLineIsReplacedAndOtherLinesStay) {
    usb->devices = {{"HVQ02", &device}};
    writeExeFile("USBHandle.ini", "3,9\r\n0,41\r\n5,7");
    chooseUsb([](frmSelect& w) { pick(w, 0); });
    EXPECT_EQ(readExeFile("USBHandle.ini"), "3,9\r\n0,100\r\n5,7\r\n");
}

TEST_F(DeviceChoice, ANewIndexIsAppended) {
    usb->devices = {{"A", nullptr}, {"B", nullptr}, {"HVQ02", &device}};
    writeExeFile("USBHandle.ini", "3,9\r\n");
    chooseUsb([](frmSelect& w) { pick(w, 0); });
    EXPECT_EQ(readExeFile("USBHandle.ini"), "3,9\r\n2,100\r\n");
}

struct NoDeviceCase {
    int countResult;
    const char* product;
};

class NoDevice : public DeviceChoice, public ::testing::WithParamInterface<NoDeviceCase> {};

TEST_P(NoDevice, OpensTheMainWindowWithoutALinkAndThenEnds) {
    usb->countResult = GetParam().countResult;
    usb->devices = {{GetParam().product, &device}};
    bool linked = true;
    ui->modalActions.push_back([&](QDialog&) {
        linked = state.LinkOpen;
        return 0;
    });
    start->Command1->click();
    EXPECT_THAT(ui->messages, ElementsAre("Error finding USB device."));
    EXPECT_THAT(ui->modalShown, ElementsAre("frmMain"));
    EXPECT_FALSE(linked);
    EXPECT_THAT(usb->blocks, IsEmpty());
    EXPECT_EQ(programEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(Lists, NoDevice,
                         ::testing::Values(NoDeviceCase{1, "ZRN-GBQ01"}, NoDeviceCase{0, "ZRN-HVQ01"}));

TEST_F(DeviceChoice, CancelEndsTheProgram) {
    usb->devices = {{"HVQ02", &device}};
    chooseUsb([](frmSelect& w) { w.cmdCancel->click(); });
    EXPECT_EQ(programEnds, 1);
    EXPECT_THAT(ui->modalShown, ElementsAre("frmSelect"));
}

}  // namespace
