// Test rig of the ZRN-TC-L console: the shared console rig with a simulated ZRN-TC-L on an RS-485 line
// at COM1 (more ports on request).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/link/ConsoleLink.h"
#include "platform/SerialControl.h"
#include "sim/TclDevice.h"
#include "tclconsole/modTcl.h"
#include "tests/support/ConsoleRig.h"

namespace tclrig {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, const std::string& text = {},
                            int times = 0) {
    sim::Fault f = testsupport::MakeFault(kind, command, times);
    f.text = text;
    return f;
}

// What the start window hands the main window: COM1, 9600 baud, address 01, the program's version.
inline commLink::LinkState StartLink() {
    commLink::LinkState start;
    start.SetLinkType(commLink::kLinkSerial);
    start.DeviceAddress = "01";
    start.SerialBaud = "9600";
    start.SerialPortNumber = 1;
    start.GuiVersion = "343";
    return start;
}

class Fixture : public testsupport::ConsoleRig<sim::TclDevice> {
  protected:
    // withDevice: a ZRN-TC-L at address 01, 9600 baud, on COM1.
    explicit Fixture(bool withDevice = true) {
        if (withDevice)
            bus(1).add(tcl);
    }

    sim::Bus& bus(int port) {
        addPort(port);
        return *serialBus(port);
    }
    // The commands received on a port, unframed ("VER").
    std::vector<std::string> commands(int port = 1) { return serialCommands(port); }
    std::shared_ptr<sim::TclDevice> addDevice(int port, const std::string& address, int baud) {
        return addSerialDevice(port, address, baud);
    }
    std::vector<std::string> frames(int port = 1) { return serialFrames(port); }
    // Forgets what the port's line has seen and every wait.
    void clearLog(int port = 1) {
        bus(port).log().clear();
        waits.clear();
    }
    bool portOpen(int port = 1) const { return ConsoleRig::portOpen(port); }
    void vanish(int port = 1) { vanishPort(port); }

    std::shared_ptr<sim::TclDevice> tcl = device("01", 9600);
};

// The console linked to the ZRN-TC-L on COM1 as the main window hands the link to a child window: the
// port set up, then closed; `link()` is the handle the child gets, on `state`.
class HandedOver : public Fixture {
  protected:
    HandedOver() {
        state.SetLinkType(commLink::kLinkSerial);
        state.SerialPort = &port;
        state.Linked();
        state.ConfigurePort();
        state.ClosePort();
        clearLog();
    }
    commLink::ConsoleLink link() {
        return commLink::MakeConsoleLink(
            state, {}, [this] { modTcl::OpenPort(state); }, [this] { state.ClosePort(); });
    }

    platform::SerialControl port;
    commLink::LinkState state;
};

}  // namespace tclrig
