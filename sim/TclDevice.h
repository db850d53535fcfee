// The ZRN-TC-L controller: the ZRN-HV's axis, I/O, latch, sync and two program threads, with its own
// identity, three outputs, driver currents, the setup settings of its console, variables V0 to V99, a
// program store of 1275 lines written in pages of 85, and auto-response lines ("AR=1").
//
// Auto-response: while "AR" is 1, the end of a motion puts one line in front of the device's next reply
// on the serial line: "$" + address + "P" + the position when a move, home or index search ends by
// itself (or is aborted), "$" + address + "STOP" when a STOP has ramped it down.
#pragma once

#include "sim/HvStoreDevice.h"

namespace sim {

class TclDevice : public HvStoreDevice {
  public:
    static constexpr int kStoreLines = 1275;
    static constexpr int kPageLines = 85;

    TclDevice(std::shared_ptr<Clock> clock, std::string address = "01", int baud = 9600,
              HvGeometry geometry = HvGeometry());

    std::string productString() const override;

  protected:
    void advanceTo(std::int64_t nowMs) override;
    std::string takeUnsolicited() override;

  private:
    void registerTclCommands();

    long long do3_ = 0;
    long long edo_ = 0, cm_ = 1, curr_ = 1000, curi_ = 500, curt_ = 500, slm_ = 1, ar_ = 0;
    bool wasMoving_ = false;
    std::string unsolicited_;
};

}  // namespace sim
