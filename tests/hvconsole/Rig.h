// The console rig with ZRN-HV devices and the console's link, a new one for each test.
#pragma once

#include <memory>
#include <string>

#include "common/link/UsbDevices.h"
#include "hvconsole/frmMain.h"
#include "hvconsole/modVeltrunic.h"
#include "sim/HvDevice.h"
#include "tests/support/ConsoleRig.h"

namespace rig {

using testsupport::MakeFault;
using testsupport::UsbCloseRecorder;
using NamedHv = testsupport::Named<sim::HvDevice>;

// The start window's RS-485 choice: COM1, 9600 baud, address 01.
inline void ChooseSerial(modVeltrunic::MainLink& link) {
    modVeltrunic::SetLinkType(link, commLink::kLinkSerial);
    commLink::LinkState& state = link.state;
    state.SerialBaud = "9600";
    state.SerialPortNumber = 1;
    state.DeviceAddress = "01";
    state.GuiVersion = "236";
}

class Fixture : public testsupport::ConsoleRig<sim::HvDevice> {
  protected:
    std::shared_ptr<sim::HvDevice> hv(const std::string& address = "01", int baud = 9600) const {
        return device(address, baud);
    }
    // The device alone on USB, opened as the device choice opens it: the link usable.
    void linkUsb(const std::shared_ptr<sim::HvDevice>& device) {
        setUsbDevices({device});
        ASSERT_EQ(platform::fnVeltrunicComOpen(0, hvLink.state.UsbHandle), 1);
        modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
        hvLink.state.Linked();
    }

    // The device on USB (opened by its index, its product kept, as the device choice opens it) or alone
    // on COM1 (as the start window chooses it), and the main window loaded on it.
    std::unique_ptr<frmMain> loadMainOn(const std::shared_ptr<sim::HvDevice>& device, bool usb) {
        if (usb) {
            setUsbDevices({device});
            EXPECT_TRUE(usbDevices::OpenDevice(0, state));
            modVeltrunic::SetLinkType(hvLink, commLink::kLinkUsb);
            state.Linked();
        } else {
            addPort(1);
            serialBus(1)->add(device);
            ChooseSerial(hvLink);
        }
        auto w = std::make_unique<frmMain>(hvLink);
        w->Form_Load();
        EXPECT_TRUE(state.Open());
        return w;
    }

    // An exchange on the console's link.
    int SendReceive(const std::string& command, std::string& reply) {
        return modVeltrunic::SendReceive(hvLink, command, reply);
    }

    modVeltrunic::MainLink hvLink;  // the console's link, as main owns it: a new one for each test
    commLink::LinkState& state = hvLink.state;
};

}  // namespace rig
