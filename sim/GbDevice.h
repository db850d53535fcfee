// The ZRN-GB controller on USB: the axis, switches, threads and program store of its family, with its
// own identity, 50 variables V0 to V49, run and idle current, a 1275-line program store, and the
// commands its firmware gains from version 109 on (see registerGates).
#pragma once

#include "sim/HvDevice.h"

namespace sim {

class GbDevice : public HvDevice {
  public:
    static constexpr int kStoreLines = 1275;
    static constexpr int kVariables = 50;
    static constexpr const char* kId = "ZRN-GB-A-USB  ";

    // The baud rate is that of the family's serial models; the ZRN-GB is reached over USB only.
    explicit GbDevice(std::shared_ptr<Clock> clock, std::string address = "01", int baud = 9600);

    // "ZRN-GB " and the device name ("GBQ" and the address), which "DN=" changes.
    std::string productString() const override;

    // Test and demo hooks; a variable outside V0 .. V49 reads 0 and takes nothing.
    long long variable(int n) const;
    void setVariable(int n, long long value);
    long long runCurrent() const;  // "CUR"
    long long polarity() const;    // "POL"
    long long autoRun() const;     // "SLOAD"
    bool stored() const;           // "STORE" came since the device started

  private:
    void registerGbCommands();
    void registerGates();

    long long cur_ = 1000, acr_ = 500, icn_ = 50, dl_ = 0, ccrIdle_ = 0;
    bool stored_ = false;
};

}  // namespace sim
