// The test rig of a console: simulated devices of one model on serial ports (one RS-485 line per port)
// on USB and behind the Ethernet library, the scripted message double, a fake clock that also drives the
// devices' time, a fresh program folder, and a recorded program end. The device factory says which model.
//
//   class Fixture : public testsupport::ConsoleRig<sim::HvDevice> {};   // the model's own constructor
//   auto dev = addSerialDevice(3, "02", 19200);                          // on COM3
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/windows/ProgramEnd.h"
#include "platform/PollGate.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/VeltrunicCom.h"
#include "sim/Bus.h"
#include "sim/Clock.h"
#include "sim/Fault.h"
#include "sim/InProcessNet.h"
#include "sim/InProcessSerial.h"
#include "sim/InProcessUsb.h"
#include "tests/support/CloseAtOnce.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempProgramFolder.h"

namespace testsupport {

inline sim::Fault MakeFault(sim::FaultKind kind, const std::string& command, int times = 0) {
    sim::Fault f;
    f.kind = kind;
    f.command = command;
    f.times = times;
    return f;
}

// A device that names itself differently on USB.
template <class DeviceT>
class Named : public DeviceT {
  public:
    Named(std::shared_ptr<sim::Clock> clock, std::string address, std::string product)
        : DeviceT(std::move(clock), std::move(address)), product_(std::move(product)) {}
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

template <class DeviceT>
class ConsoleRig : public ::testing::Test {
  public:
    using DeviceFactory = std::function<std::shared_ptr<DeviceT>(std::shared_ptr<sim::Clock> clock,
                                                                 const std::string& address, int baud)>;

  protected:
    // Without a factory, devices come from the model's (clock, address, baud) constructor.
    explicit ConsoleRig(DeviceFactory factory = {}) : factory_(std::move(factory)) {
        platform::setSleepHook([this](int ms) {
            waits.push_back(ms);
            if (!atClock_ || clock->nowMs() + ms < atClockMs_) {
                clock->advance(ms);
                return;
            }
            const std::int64_t before = std::max<std::int64_t>(atClockMs_ - clock->nowMs(), 0);
            clock->advance(before);
            auto action = std::move(atClock_);
            atClock_ = {};
            action();
            platform::WaitSlice();  // the program handles what came (a cut wait ends here)
            clock->advance(ms - before);
        });
        programEnd::setEndProgramHook([this] { ++programEnds; });
    }
    ~ConsoleRig() override {
        net_.reset();
        usb_.reset();
        wire_.reset();
        programEnd::setEndProgramHook({});
        platform::setSleepHook({});
    }

    // `action` runs at `ms` of the test clock, in the wait of the program that reaches it, and what it
    // posts (a click) is handled as the program handles events while it waits.
    void atClock(std::int64_t ms, std::function<void()> action) {
        atClockMs_ = ms;
        atClock_ = std::move(action);
    }

    // The rig as the close run sees it (CloseAtOnce.h): `device` gets the silence, `port` is the line.
    CloseRig closeRig(std::shared_ptr<sim::Device> device, int port = 1) {
        return {.nowMs = [this] { return clock->nowMs(); },
                .atClock = [this](std::int64_t ms, std::function<void()> action) { atClock(ms, std::move(action)); },
                .frames = [this, port] { return loggedFrames(port); },
                .silence = [device](const std::string& query) {
                    device->faults().add(MakeFault(sim::FaultKind::Silence, query));
                }};
    }

    // A device of the model, on no link yet.
    std::shared_ptr<DeviceT> device(const std::string& address = "01", int baud = 9600) const {
        if constexpr (std::is_constructible_v<DeviceT, std::shared_ptr<sim::Clock>, std::string, int>) {
            if (!factory_)
                return std::make_shared<DeviceT>(clock, address, baud);
        }
        return factory_(clock, address, baud);
    }
    // A device on serial port `port`.
    std::shared_ptr<DeviceT> addSerialDevice(int port, const std::string& address = "01", int baud = 9600) {
        addPort(port);
        auto d = device(address, baud);
        buses_[port]->add(d);
        return d;
    }
    // A port with nothing on its line.
    void addPort(int port) {
        auto& bus = buses_[port];
        if (bus)
            return;
        bus = std::make_unique<sim::Bus>(clock);
        if (wire_)
            wire_->add(*bus, port);
        else
            wire_ = std::make_unique<sim::InProcessSerial>(*bus, port);
    }
    sim::Bus* serialBus(int port = 1) const {
        auto it = buses_.find(port);
        return it == buses_.end() ? nullptr : it->second.get();
    }
    // What reached the line: "@01VER\r" ..., or the commands "VER" ...
    std::vector<std::string> serialFrames(int port = 1) const {
        return serialBus(port) ? serialBus(port)->log().framesIn() : std::vector<std::string>{};
    }
    std::vector<std::string> serialCommands(int port = 1) const {
        return serialBus(port) ? serialBus(port)->log().commandsIn() : std::vector<std::string>{};
    }
    bool portOpen(int port) const { return wire_ && wire_->isOpen(port); }
    int portOpenCount(int port) const { return wire_ ? wire_->openCount(port) : 0; }
    // The port disappears: its open control fails on its next use, and opening it fails.
    void vanishPort(int port) { wire_->vanish(port); }
    // The port is there again (the adapter plugged back).
    void restorePort(int port) { wire_->restore(port); }

    // The devices the USB library lists, in order; every close is recorded in usbCalls.
    void setUsbDevices(std::vector<std::shared_ptr<sim::Device>> devices) {
        usb_.reset();
        usb_ = std::make_unique<sim::InProcessUsb>(std::move(devices));
        usbCalls = std::make_shared<UsbCloseRecorder>(usb_->backend());
        platform::setUsbBackend(usbCalls);
    }
    std::vector<std::string> usbCommands() const {
        return usb_ ? usb_->log().commandsIn() : std::vector<std::string>{};
    }
    bool usbWired() const { return usb_ != nullptr; }
    // A device the Ethernet library reaches at this address and port (every open and close is in
    // net()->events()).
    std::shared_ptr<DeviceT> addNetDevice(const std::string& ipAddress, int tcpPort) {
        auto d = device();
        net_.reset();
        net_ = std::make_unique<sim::InProcessNet>(std::vector<sim::NetEndpoint>{{ipAddress, tcpPort, d}});
        return d;
    }
    sim::InProcessNetBackend* net() const { return net_ ? &net_->backend() : nullptr; }
    std::vector<std::string> netCommands() const {
        return net_ ? net_->log().commandsIn() : std::vector<std::string>{};
    }

    // Every frame and reply of serial port `port`, USB and Ethernet, stamped with the test clock.
    std::vector<sim::LoggedFrame> loggedFrames(int port = 1) const {
        std::vector<sim::LoggedFrame> all;
        for (sim::FrameLog* log : {serialBus(port) ? &serialBus(port)->log() : nullptr,
                                   usb_ ? &usb_->log() : nullptr, net_ ? &net_->log() : nullptr}) {
            if (log == nullptr)
                continue;
            const auto entries = log->entries();
            all.insert(all.end(), entries.begin(), entries.end());
        }
        return all;
    }

    // Forgets what every line and the USB and Ethernet libraries have seen so far.
    void clearLogs() {
        for (auto& [port, bus] : buses_)
            bus->log().clear();
        if (usb_)
            usb_->log().clear();
        if (net_)
            net_->log().clear();
    }

    void writeExeFile(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes));
    }
    std::optional<std::string> readExeFile(const std::string& name) const {
        return platform::readFile(folder.exeFile(name));
    }

    TempProgramFolder folder;
    ScriptedUiScope ui;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    std::vector<int> waits;  // every platform::Sleep, in ms
    int programEnds = 0;
    std::shared_ptr<UsbCloseRecorder> usbCalls;

  private:
    std::function<void()> atClock_;
    std::int64_t atClockMs_ = 0;
    DeviceFactory factory_;
    std::map<int, std::unique_ptr<sim::Bus>> buses_;
    std::unique_ptr<sim::InProcessSerial> wire_;
    std::unique_ptr<sim::InProcessUsb> usb_;
    std::unique_ptr<sim::InProcessNet> net_;
};

}  // namespace testsupport
