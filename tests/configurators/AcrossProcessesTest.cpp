/*
 * Runs the configurator's status form against simulated drivers living in separate processes,
 * reached through socket backends. Each program opens the form modally, and its timer is stepped
 * by hand until the form hides itself. The HID program goes first; the HID backend is then pointed
 * at an empty place so that the second program falls through to USB. Both backends are global to
 * the process and are cleared at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "configurators/StatusForm.h"
#include "platform/UsbSocketBackend.h"
#include "platform/ZelkoHid.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempFolder.h"

namespace {

// The form is handed this set of control switches; the test looks at none of them, so they do
// nothing.
struct NoSets : configurator::DioControlSets {
    void EnableDioControls() override {}
    void EnableDioControlsNoAccel() override {}
    void DisableDioControls() override {}
};

// A read through zrnsim's adapters, over the library stand-ins' sockets: tdhconfig on HID, tdconfig on USB.
TEST(AcrossProcesses, ReadsTheSimulatedDriversOverHidAndUsb) {
    testsupport::TempFolder dir("cfgsim");
    testsupport::SimProcess sim(dir.path(), {"--cfg-hid", "tdhconfig:15"});
    ASSERT_TRUE(sim.ready());
    // The USB simulator gets a folder of its own below the first one's, which keeps the sockets of
    // the two processes apart.
    testsupport::SimProcess usbSim({"--dir", dir.path() + "/usbsim", "--cfg-usb", "tdconfig:30"});
    ASSERT_TRUE(usbSim.ready());
    platform::setHidBackend(std::make_shared<platform::HidOverUsb>(
        std::make_shared<platform::UsbSocketBackend>(sim.env("ZRN_HID_DIR"))));
    platform::setUsbBackend(std::make_shared<platform::UsbSocketBackend>(usbSim.env("ZRN_USB_DIR")));

    testsupport::ScriptedUiScope ui;
    NoSets sets;
    for (auto program : {configurator::Program::Tdh, configurator::Program::Td}) {
        StatusForm form(program, &sets);
        form.operationType = 1;
        ui->onModal([&](QDialog&) {
            // The bound of 200 ticks ends the loop even if the read never finishes and the form
            // stays visible.
            for (int i = 0; i < 200 && form.isVisible(); ++i)
                form.StatusTimer_Timer();
        });
        platform::ShowModal(form);
        EXPECT_EQ(form.operationResult, 1);
        // The expected settings are the numbers given to the simulators at their start, 15 for
        // tdhconfig and 30 for tdconfig.
        EXPECT_EQ(form.VersionSetting, program == configurator::Program::Tdh ? 15 : 30);
        // Once HID is taken no USB search is made; without HID the USB adapter is found.
        if (program == configurator::Program::Tdh)
            platform::setHidBackend(std::make_shared<platform::HidOverUsb>(
                std::make_shared<platform::UsbSocketBackend>(dir.path() + "/none")));
    }
    platform::setHidBackend(nullptr);
    platform::setUsbBackend(nullptr);
    EXPECT_GT(sim.framesIn().size(), 300u);
}

}  // namespace
