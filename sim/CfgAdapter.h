// The configuration adapter "CFG9" on HID or USB: output lines E, D and P ("E=0", "E=1", ...) onto the
// microstep driver behind it and its input F ("F" answers 0 or 1). Opening the adapter resets the driver.
#pragma once

#include <memory>
#include <string>

#include "sim/CfgDriver.h"
#include "sim/Device.h"

namespace sim {

class CfgAdapter : public Device {
  public:
    static constexpr const char* kName = "CFG9 Adapter";

    CfgAdapter(std::shared_ptr<Clock> clock, CfgDriver::Profile profile, int version);

    std::string productString() const override { return kName; }
    // A HID command comes padded with spaces to 63 characters.
    std::string usbCommandText(const unsigned char* block, int length) const override;
    void opened() override;

    CfgDriver& driver() { return driver_; }
    int line(char name) const;  // the adapter's output level of E, D or P

    // Faults. F shows a new level only after that many "F" queries; the adapter is unplugged once the
    // driver has moved that many data bytes (0: never); every exchange from the n-th on fails (0: never).
    void setFLatency(int queries) { latency_ = queries; }
    void setUnplugAtByte(int bytes) { unplugAt_ = bytes; }
    void setFailAfter(int exchanges);

  private:
    void registerCommands();
    void countExchange(bool endsAByte);

    CfgDriver driver_;
    int e_ = 0, d_ = 0, p_ = 0;
    int shownF_ = 0;
    int pendingQueries_ = 0;
    int latency_ = 0;
    int unplugAt_ = 0;
    bool unplugged_ = false;
    int failAfter_ = 0;
    int exchanges_ = 0;
};

}  // namespace sim
