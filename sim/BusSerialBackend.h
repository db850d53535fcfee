// One serial port on a simulated bus, answering synchronously: each reply can be read right after the write
// (a delayed reply once the bus clock has passed the delay).
#pragma once

#include <deque>
#include <memory>

#include "platform/SerialControl.h"
#include "sim/Bus.h"

namespace sim {

// What the port's owner (InProcessSerial) knows about it.
struct WiredPort {
    Bus* bus = nullptr;
    bool open = false;
    bool vanished = false;
    int opens = 0;
};

class BusSerialBackend : public platform::SerialBackend {
  public:
    BusSerialBackend(Bus& bus, std::string channel, int baud, std::shared_ptr<WiredPort> port = {});
    ~BusSerialBackend() override;
    void write(const std::string& bytes) override;
    int readByte() override;
    void setDtr(bool on) override { (void)on; }
    void applySettings(const platform::SerialSettings& s) override { baud_ = s.baud; }

  private:
    void checkPresent() const;

    Bus& bus_;
    std::string channel_;
    int baud_;
    std::shared_ptr<WiredPort> port_;
    bool vanished_ = false;
    FrameSplitter splitter_;
    struct Pending {
        std::int64_t dueMs;
        std::string bytes;
    };
    std::deque<Pending> inbox_;
};

}  // namespace sim
