// The ZRN-TC-S controller: the axis, latch, sync and two program threads of the ZRN-HV family with its
// own name tag "TCQ", status word, three digital outputs, run and idle currents, microstep, V0 to V31
// and a program store of 510 lines. Firmware below 322 lacks the L and HL homes, below 317 the DL setting
// too.
#pragma once

#include "sim/HvStoreDevice.h"

namespace sim {

class TcsDevice : public HvStoreDevice {
  public:
    static constexpr int kStoreLines = 510;
    static constexpr int kPageLines = 85;
    static constexpr int kFirmware = 315;

    TcsDevice(std::shared_ptr<Clock> clock, std::string address = "01", int baud = 9600,
              HvGeometry geometry = HvGeometry());

    std::string productString() const override;

  private:
    // A word that firmware below `version` does not know.
    void since(int version, const std::string& word);

    long long curr_ = 1000, curi_ = 500, ms_ = 16, dl_ = 0, outputs_ = 0;
};

}  // namespace sim
