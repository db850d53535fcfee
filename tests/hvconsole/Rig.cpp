/*
 * Builds the simulated surroundings of one console test and takes them down again. The constructor
 * puts hooks in place of real sleeping and program end and clears the console's module state; the
 * destructor undoes this, so that one test does not affect the next. Serial buses and devices
 * share one clock, which the sleep hook moves, so timeouts pass without real waiting. USB devices
 * sit behind a recorder of close calls.
 */
#include "Rig.h"

#include "common/ProgramEnd.h"
#include "hvconsole/modVeltrunic.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"

namespace rig {

Fixture::Fixture() {
    platform::setSleepHook([this](int ms) {
        waits.push_back(ms);
        clock->advance(ms);
    });
    programEnd::resetEndRequested();
    programEnd::setEndProgramHook([this] { ++programEnds; });
    modVeltrunic::state = {};
    modVeltrunic::EditorOpen = false;
    modVeltrunic::Loading = false;
}

// The hooks capture this fixture, so they must be cleared before it is gone.
Fixture::~Fixture() {
    modVeltrunic::state = {};
    usb_.reset();
    wire_.reset();
    programEnd::setEndProgramHook({});
    programEnd::resetEndRequested();
    platform::setSleepHook({});
}

std::shared_ptr<sim::HvDevice> Fixture::hv(const std::string& address, int baud) const {
    return std::make_shared<sim::HvDevice>(clock, address, baud);
}

// A second call for the same port keeps its bus and devices. The first port creates the wire and
// later ones join it.
void Fixture::addPort(int port) {
    auto& bus = buses_[port];
    if (bus)
        return;
    bus = std::make_unique<sim::Bus>(clock);
    if (wire_)
        wire_->add(*bus, port);
    else
        wire_ = std::make_unique<sim::InProcessSerial>(*bus, port);
}

std::shared_ptr<sim::HvDevice> Fixture::addSerialDevice(int port, const std::string& address, int baud) {
    addPort(port);
    auto device = hv(address, baud);
    buses_[port]->add(device);
    return device;
}

std::vector<std::string> Fixture::serialFrames(int port) const {
    auto it = buses_.find(port);
    return it == buses_.end() ? std::vector<std::string>{} : it->second->log().framesIn();
}

std::vector<std::string> Fixture::serialCommands(int port) const {
    auto it = buses_.find(port);
    return it == buses_.end() ? std::vector<std::string>{} : it->second->log().commandsIn();
}

void Fixture::setUsbDevices(std::vector<std::shared_ptr<sim::Device>> devices) {
    // Destroys the old backend before the new one is built; assignment alone would do it in the
    // reverse order.
    usb_.reset();
    usb_ = std::make_unique<sim::InProcessUsb>(std::move(devices));
    usbCalls = std::make_shared<UsbCloseRecorder>(usb_->backend());
    platform::setUsbBackend(usbCalls);
}

void Fixture::writeExeFile(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::writeFileAtomic(folder.exeFile(name), bytes));
}

std::optional<std::string> Fixture::readExeFile(const std::string& name) const {
    return platform::readFile(folder.exeFile(name));
}

}  // namespace rig
