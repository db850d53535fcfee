// The console rig with ZRN-HV devices, the console's link state reset around each test.
#pragma once

#include <memory>
#include <string>

#include "hvconsole/modVeltrunic.h"
#include "sim/HvDevice.h"
#include "tests/support/ConsoleRig.h"

namespace rig {

using testsupport::MakeFault;
using testsupport::UsbCloseRecorder;
using NamedHv = testsupport::Named<sim::HvDevice>;

class Fixture : public testsupport::ConsoleRig<sim::HvDevice> {
  protected:
    Fixture() { ResetConsole(); }
    ~Fixture() override { ResetConsole(); }

    std::shared_ptr<sim::HvDevice> hv(const std::string& address = "01", int baud = 9600) const {
        return device(address, baud);
    }
    // The device alone on USB, opened as the device choice opens it: the link usable.
    void linkUsb(const std::shared_ptr<sim::HvDevice>& device) {
        setUsbDevices({device});
        ASSERT_EQ(platform::fnVeltrunicComOpen(0, modVeltrunic::state.UsbHandle), 1);
        modVeltrunic::state.LinkType = commLink::kLinkUsb;
        modVeltrunic::state.LinkOpen = true;
    }

  private:
    static void ResetConsole() {
        modVeltrunic::state = {};
        modVeltrunic::Loading = false;
        modVeltrunic::ForgetLostLink();
    }
};

}  // namespace rig
