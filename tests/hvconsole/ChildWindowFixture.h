// A ZRN-HV on the rig's COM1 (9600 baud, address 01) or on its USB library, the link state set as the
// start and main windows leave it; waits are recorded and return at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"
#include "sim/Bus.h"
#include "sim/HvDevice.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/FakeClock.h"

namespace hvtest {

// The device gives no reply to `command` (the next `times` times; 0 always).
inline sim::Fault silence(const std::string& command, int times = 0) {
    return {sim::FaultKind::Silence, command, times, 0, ""};
}

class ChildWindowTest : public rig::Fixture {
  protected:
    ChildWindowTest() : hv(addSerialDevice(1, "01", 9600)), bus(*serialBus(1)) {}

    // The serial link open as the main window's load leaves it.
    void openSerial() {
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkSerial);
        hvLink.state.SerialPortNumber = 1;
        hvLink.state.SerialBaud = "9600";
        hvLink.state.DeviceAddress = "01";
        hvLink.state.SerialPort = &port;
        hvLink.state.ConfigurePort();
        hvLink.state.Linked();
    }

    // The USB link open as the device choice window leaves it.
    void openUsb() {
        setUsbDevices({hv});
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        platform::fnVeltrunicComOpen(0, hvLink.state.UsbHandle);
        hvLink.state.Linked();
    }

    // The handle the main window gives its children.
    commLink::ConsoleLink link() { return modVeltrunic::Link(hvLink); }

    // What reached the device, as on the wire ("@01PX\r") or, over USB, the commands.
    std::vector<std::string> frames() const { return usbWired() ? usbCommands() : bus.log().framesIn(); }
    void clearFrames() { clearLogs(); }

    std::shared_ptr<sim::HvDevice> hv;
    sim::Bus& bus;
    platform::SerialControl port;
    testsupport::FakeClock sleeps;
};

}  // namespace hvtest
