// Test rig of the console: simulated ZRN-HV devices on serial ports (one RS-485 line per port) and on
// USB, the scripted message double, a fake clock that also drives the devices' time, a fresh program
// folder, and a recorded program end.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/VeltrunicCom.h"
#include "sim/Bus.h"
#include "sim/HvDevice.h"
#include "sim/InProcessSerial.h"
#include "sim/InProcessUsb.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace rig {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, int times = 0) {
    sim::Fault f;
    f.kind = kind;
    f.command = command;
    f.times = times;
    return f;
}

// A ZRN-HV that names itself differently on USB.
class NamedHv : public sim::HvDevice {
  public:
    NamedHv(std::shared_ptr<sim::Clock> clock, std::string address, std::string product)
        : sim::HvDevice(std::move(clock), std::move(address)), product_(std::move(product)) {}
    std::string productString() const override { return product_; }

  private:
    std::string product_;
};

// Hands every library call on and records the handles given to close.
class UsbCloseRecorder : public platform::UsbBackend {
  public:
    explicit UsbCloseRecorder(platform::UsbBackend& inner) : inner_(inner) {}
    std::vector<platform::UsbHandleT> closed;

    int getNumDevices(int& count) override { return inner_.getNumDevices(count); }
    int getProductString(int index, unsigned char* buffer, int flags) override {
        return inner_.getProductString(index, buffer, flags);
    }
    int setTimeouts(int r, int w) override { return inner_.setTimeouts(r, w); }
    int open(int index, platform::UsbHandleT& handle) override { return inner_.open(index, handle); }
    int flush(platform::UsbHandleT handle) override { return inner_.flush(handle); }
    int sendRecv(platform::UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override {
        return inner_.sendRecv(handle, out, outLen, inLen, in);
    }
    int close(platform::UsbHandleT handle) override {
        closed.push_back(handle);
        return inner_.close(handle);
    }

  private:
    platform::UsbBackend& inner_;
};

class Fixture : public ::testing::Test {
  protected:
    Fixture();
    ~Fixture() override;

    std::shared_ptr<sim::HvDevice> hv(const std::string& address = "01", int baud = 9600) const;
    // A ZRN-HV on serial port `port`.
    std::shared_ptr<sim::HvDevice> addSerialDevice(int port, const std::string& address = "01",
                                                   int baud = 9600);
    void addPort(int port);                                       // a port with nothing on its line
    std::vector<std::string> serialFrames(int port = 1) const;    // "@01VER\r" ...
    std::vector<std::string> serialCommands(int port = 1) const;  // "VER" ...
    bool portOpen(int port) const { return wire_ && wire_->isOpen(port); }
    void vanishPort(int port) { wire_->vanish(port); }
    void setUsbDevices(std::vector<std::shared_ptr<sim::Device>> devices);
    std::vector<std::string> usbCommands() const {
        return usb_ ? usb_->log().commandsIn() : std::vector<std::string>{};
    }

    void writeExeFile(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> readExeFile(const std::string& name) const;

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedUiScope ui;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::vector<int> waits;  // every platform::Sleep, in ms
    int programEnds = 0;
    std::shared_ptr<UsbCloseRecorder> usbCalls;

  private:
    std::map<int, std::unique_ptr<sim::Bus>> buses_;
    std::unique_ptr<sim::InProcessSerial> wire_;
    std::unique_ptr<sim::InProcessUsb> usb_;
};

}  // namespace rig
