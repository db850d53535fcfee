// Test rig of the ZRN-TC-L console: a simulated ZRN-TC-L on an RS-485 line at COM1 (more ports on
// request), the scripted message double, waits recorded and driving the devices' time, a fresh program
// folder, and the console's link state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/Sleep.h"
#include "sim/Bus.h"
#include "sim/InProcessSerial.h"
#include "sim/TclDevice.h"
#include "tclconsole/modTcl.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace tclrig {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, const std::string& text = {},
                            int times = 0) {
    sim::Fault f;
    f.kind = kind;
    f.command = command;
    f.text = text;
    f.times = times;
    return f;
}

class Fixture : public ::testing::Test {
  protected:
    // withDevice: a ZRN-TC-L at address 01, 9600 baud, on COM1.
    explicit Fixture(bool withDevice = true) {
        platform::setSleepHook([this](int ms) {
            waits.push_back(ms);
            clock->advance(ms);
        });
        modTcl::state = {};
        modTcl::EditorOpen = modTcl::Loading = false;
        modTcl::FirmwareVersionText.clear();
        if (withDevice)
            bus(1).add(tcl);
    }
    ~Fixture() override {
        modTcl::state = {};
        wire_.reset();
        platform::setSleepHook({});
    }

    sim::Bus& bus(int port) {
        auto& b = buses_[port];
        if (!b) {
            b = std::make_unique<sim::Bus>(clock);
            if (wire_)
                wire_->add(*b, port);
            else
                wire_ = std::make_unique<sim::InProcessSerial>(*b, port);
        }
        return *b;
    }
    // The commands received on a port, unframed ("VER").
    std::vector<std::string> commands(int port = 1) {
        std::vector<std::string> out;
        for (const auto& f : bus(port).log().entries()) {
            if (f.direction == sim::LoggedFrame::Direction::In)
                out.push_back(f.bytes.substr(3, f.bytes.size() - 4));
        }
        return out;
    }
    std::shared_ptr<sim::TclDevice> addDevice(int port, const std::string& address, int baud) {
        auto device = std::make_shared<sim::TclDevice>(clock, address, baud);
        bus(port).add(device);
        return device;
    }
    std::vector<std::string> frames(int port = 1) {
        std::vector<std::string> out;
        for (const auto& f : bus(port).log().entries()) {
            if (f.direction == sim::LoggedFrame::Direction::In)
                out.push_back(f.bytes);
        }
        return out;
    }
    void clearLog(int port = 1) {
        bus(port).log().clear();
        waits.clear();
    }
    bool portOpen(int port = 1) const { return wire_ && wire_->isOpen(port); }
    void vanish(int port = 1) { wire_->vanish(port); }

    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::shared_ptr<sim::TclDevice> tcl = std::make_shared<sim::TclDevice>(clock, "01", 9600);
    std::vector<int> waits;
    testsupport::ScriptedUiScope ui;
    testsupport::TempProgramFolder folder;

  private:
    std::map<int, std::unique_ptr<sim::Bus>> buses_;
    std::unique_ptr<sim::InProcessSerial> wire_;
};

}  // namespace tclrig
