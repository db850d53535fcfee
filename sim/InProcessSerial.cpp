/*
 * Routes serial opens to simulated buses through a table of wired ports. Each opened backend
 * shares its table entry, so marking a port vanished also reaches a connection that is already
 * open.
 */
#include "InProcessSerial.h"

namespace sim {

InProcessSerial::InProcessSerial(Bus& bus, int port) {
    add(bus, port);
    // The opener looks in the live map, so ports added later are found too; the destructor must
    // remove it before the map goes.
    std::map<int, std::shared_ptr<WiredPort>>* ports = &ports_;
    platform::setSerialOpener([ports](int n, const platform::SerialSettings& s,
                                      bool dtr) -> std::unique_ptr<platform::SerialBackend> {
        (void)dtr;
        auto it = ports->find(n);
        std::string name = "COM" + std::to_string(n);
        if (it == ports->end() || it->second->vanished)
            throw platform::ControlError("Port " + name + " does not exist");
        if (it->second->open)
            throw platform::ControlError("Port " + name + " is already open");
        return std::make_unique<BusSerialBackend>(*it->second->bus, name, s.baud, it->second);
    });
}

InProcessSerial::~InProcessSerial() {
    platform::setSerialOpener({});
}

void InProcessSerial::add(Bus& bus, int port) {
    auto p = std::make_shared<WiredPort>();
    // Only a pointer is kept, so the bus must outlive the wiring. Adding a port number again
    // replaces its entry and starts its open count afresh.
    p->bus = &bus;
    ports_[port] = p;
}

bool InProcessSerial::isOpen(int port) const {
    auto it = ports_.find(port);
    return it != ports_.end() && it->second->open;
}

int InProcessSerial::openCount(int port) const {
    auto it = ports_.find(port);
    return it == ports_.end() ? 0 : it->second->opens;
}

void InProcessSerial::vanish(int port) {
    auto it = ports_.find(port);
    if (it != ports_.end())
        it->second->vanished = true;
}

void InProcessSerial::restore(int port) {
    auto it = ports_.find(port);
    if (it != ports_.end())
        it->second->vanished = false;
}

}  // namespace sim
