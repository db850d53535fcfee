// A ZRN-HV on the rig's COM1 (9600 baud, address 01) or on its USB library, the link state set as the
// start and main windows leave it; waits are recorded and return at once.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hvconsole/modVeltrunic.h"
#include "platform/SerialControl.h"
#include "sim/Bus.h"
#include "sim/HvDevice.h"
#include "tests/hvconsole/Rig.h"
#include "tests/support/ChildPollFaults.h"
#include "tests/support/FakeClock.h"

namespace hvtest {

// The device gives no reply to `command` (the next `times` times; 0 always).
inline sim::Fault silence(const std::string& command, int times = 0) {
    return {sim::FaultKind::Silence, command, times, 0, ""};
}

// A child window's poll fault over RS-485 (false) or USB (true).
using ChildPollCase = std::tuple<bool, testsupport::ChildPollFault>;
inline const auto kChildPollCases =
    ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(testsupport::kChildPollFaults));
inline std::string ChildPollCaseName(const ::testing::TestParamInfo<ChildPollCase>& info) {
    return std::string(std::get<0>(info.param) ? "Usb_" : "Serial_") + std::get<1>(info.param).name;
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

    // The USB link open as the device choice window leaves it: the device opened by its index, so a
    // probe can open it again.
    void openUsb() {
        setUsbDevices({hv});
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        usbDevices::OpenDevice(0, hvLink.state);
        hvLink.state.Linked();
    }

    // A USB probe's tick waits the short wait for its one silent reply, and little besides: well under
    // the usual wait, which is twenty times as long.
    void probeBriefly(testsupport::ChildPollWindow& window) {
        window.unusable = [this] { return !hvLink.state.Open(); };
        window.probeTickLimitMs = 2 * modVeltrunic::kProbeTimeoutMs;
    }

    // The handle the main window gives its children.
    commLink::ConsoleLink link() { return modVeltrunic::Link(hvLink); }

    // What reached the device, as on the wire ("@01PX\r") or, over USB, the commands.
    std::vector<std::string> frames() const { return usbWired() ? usbCommands() : bus.log().framesIn(); }
    void clearFrames() { clearLogs(); }
    // The commands the device got, on either link.
    std::vector<std::string> commands() const { return usbWired() ? usbCommands() : bus.log().commandsIn(); }

    std::shared_ptr<sim::HvDevice> hv;
    sim::Bus& bus;
    platform::SerialControl port;
    testsupport::FakeClock sleeps;
};

}  // namespace hvtest
