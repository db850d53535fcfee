// The configurators' test rig: a CFG9 adapter with its simulated driver on the HID or the USB library,
// the scripted message double and the fake clock of the console rig, and the program's link state and
// motion presets reset around each test.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "configurators/AdapterLink.h"
#include "configurators/ByteTransfer.h"
#include "sim/CfgAdapter.h"
#include "sim/InProcessHid.h"
#include "tests/support/ConsoleRig.h"

namespace cfgtest {

enum class Via { Hid, Usb };

inline std::string ViaName(Via via) {
    return via == Via::Hid ? "Hid" : "Usb";
}

class Rig : public testsupport::ConsoleRig<sim::CfgAdapter> {
  protected:
    Rig()
        : ConsoleRig([](std::shared_ptr<sim::Clock> clock, const std::string&, int) {
              return std::make_shared<sim::CfgAdapter>(clock, sim::CfgDriver::Profile::Tdh, 14);
          }) {
        Reset();
    }
    ~Rig() override {
        hid_.reset();
        Reset();
    }

    static void Reset() {
        adapterLink::link() = {};
        byteTransfer::DioMotionRows() = {};
    }

    // An adapter with the driver of `profile` behind it, on the HID or the USB library.
    sim::CfgAdapter& Plug(Via via, sim::CfgDriver::Profile profile = sim::CfgDriver::Profile::Tdh,
                          int version = 14) {
        adapter = std::make_shared<sim::CfgAdapter>(clock, profile, version);
        via_ = via;
        hid_.reset();
        if (via == Via::Hid)
            hid_ = std::make_unique<sim::InProcessHid>(std::vector<std::shared_ptr<sim::Device>>{adapter});
        else
            setUsbDevices({adapter});
        return *adapter;
    }

    // Finds and opens the adapter as a transfer run does.
    void OpenLink() {
        auto& link = adapterLink::link();
        std::int16_t index = -1;
        link.LinkType = adapterLink::FindConfigurator(index);
        ASSERT_NE(link.LinkType, adapterLink::kNoLink);
        if (link.LinkType == adapterLink::kUsbLink) {
            ASSERT_NE(platform::fnVeltrunicComOpen(index, link.UsbHandle), 0);
        }
    }

    // The commands the adapter received, as it read them.
    std::vector<std::string> Commands() const {
        if (via_ == Via::Hid)
            return hid_ ? hid_->log().commandsIn() : std::vector<std::string>{};
        return usbCommands();
    }
    void ClearCommands() {
        if (hid_)
            hid_->log().clear();
        clearLogs();
    }
    // The adapter's handle was given back.
    bool LinkClosed() const {
        if (via_ == Via::Hid)
            return !hid_->transport().isOpen(0);
        const auto& closed = usbCalls->closed;
        return std::find(closed.begin(), closed.end(), adapterLink::link().UsbHandle) != closed.end();
    }

    std::shared_ptr<sim::CfgAdapter> adapter;

  private:
    Via via_ = Via::Hid;
    std::unique_ptr<sim::InProcessHid> hid_;
};

}  // namespace cfgtest
