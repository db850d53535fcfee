// Serial ports wired straight to a simulated bus inside the test process. While an InProcessSerial lives,
// platform::SerialControl opens its ports here; each reply can be read right after Output (a delayed reply
// once the bus clock has passed the delay). Ports not wired fail to open like missing devices.
//
//     sim::InProcessSerial wire(bus, 1);   // COM1 is the bus
#pragma once

#include <map>
#include <memory>

#include "sim/BusSerialBackend.h"

namespace sim {

class InProcessSerial {
  public:
    InProcessSerial(Bus& bus, int port);
    ~InProcessSerial();  // restores the real ports
    InProcessSerial(const InProcessSerial&) = delete;
    InProcessSerial& operator=(const InProcessSerial&) = delete;

    void add(Bus& bus, int port);  // wires one more port
    bool isOpen(int port) const;
    int openCount(int port) const;  // how often the port was opened so far
    // The port disappears: the open port fails on its next use, and opening it fails, until restore().
    void vanish(int port);
    void restore(int port);

  private:
    std::map<int, std::shared_ptr<WiredPort>> ports_;
};

}  // namespace sim
