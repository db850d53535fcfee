// A ZRN-HV on the in-process bus (COM1, 9600 baud, address 01) or on the in-process USB library, the
// link state set as the start and main windows leave it, the scripted dialogs and the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"
#include "sim/Bus.h"
#include "sim/Clock.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "sim/InProcessUsb.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedUi.h"

namespace hvtest {

// The device gives no reply to `command` (the next `times` times; 0 always).
inline sim::Fault silence(const std::string& command, int times = 0) {
    return {sim::FaultKind::Silence, command, times, 0, ""};
}

class ChildWindowTest : public ::testing::Test {
  protected:
    ChildWindowTest() {
        bus.add(hv);
        modVeltrunic::state = commLink::LinkState{};
    }
    ~ChildWindowTest() override { modVeltrunic::state = commLink::LinkState{}; }

    // The serial link open as the main window's load leaves it.
    void openSerial() {
        namespace mv = modVeltrunic;
        mv::state.LinkType = commLink::kLinkSerial;
        mv::state.SerialPortNumber = 1;
        mv::state.SerialBaud = "9600";
        mv::state.DeviceAddress = "01";
        mv::state.SerialPort = &port;
        mv::ConfigurePort();
        mv::state.LinkOpen = true;
    }

    // The USB link open as the device choice window leaves it.
    void openUsb() {
        namespace mv = modVeltrunic;
        usb.emplace(std::vector<std::shared_ptr<sim::Device>>{hv});
        mv::state.LinkType = commLink::kLinkUsb;
        platform::fnVeltrunicComOpen(0, mv::state.UsbHandle);
        mv::state.LinkOpen = true;
    }

    // What reached the device, as on the wire ("@01PX\r") or, over USB, the commands.
    std::vector<std::string> frames() const { return usb ? usb->log().commandsIn() : bus.log().framesIn(); }
    void clearFrames() {
        bus.log().clear();
        if (usb)
            usb->log().clear();
    }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Bus bus{clock};
    std::shared_ptr<sim::HvDevice> hv = std::make_shared<sim::HvDevice>(clock, "01", 9600);
    sim::InProcessSerial wire{bus, 1};
    std::optional<sim::InProcessUsb> usb;
    platform::SerialControl port;
    testsupport::FakeClock sleeps;
    testsupport::ScriptedUiScope ui;
};

}  // namespace hvtest
