// The ZRN-NW controller, reached over Ethernet: the ZRN-HV's axis, status word, latch, two outputs,
// two program threads and variables V1 to V100, with its own identity, IP address setting, the setup
// settings of its console, a program store of 7650 lines written in pages of 170, and the copy of the
// ZRN-ED2 microstep driver's settings behind "DRV...".
//
// Driver transfers: "RR" reads the driver into the copy, "RW" writes the copy into the driver; each
// takes 1500 ms, and "R2" (after a read) or "R4" (after a write) answers 0 until then, 1 when it
// succeeded, 2 when it failed (position check on, or the driver does not answer).
#pragma once

#include "sim/HvStoreDevice.h"

namespace sim {

class NwDevice : public HvStoreDevice {
  public:
    static constexpr int kStoreLines = 7650;
    static constexpr int kPageLines = 170;
    static constexpr int kFirmware = 220;
    static constexpr std::int64_t kDriverTransferMs = 1500;

    explicit NwDevice(std::shared_ptr<Clock> clock, std::string address = "01",
                      HvGeometry geometry = HvGeometry());

    std::string productString() const override;

    struct Driver {
        long long microstep = 8, runCurrent = 1000, idleCurrent = 500, idleTime = 50, direction = 0;
        bool operator==(const Driver&) const = default;
    };
    Driver driver() const;
    void setDriver(const Driver& driver);
    enum class DriverMode {
        Answering,  // transfers succeed
        Failing,    // transfers end with status 2
        Stuck,      // transfers never finish: the status stays 0
    };
    void setDriverMode(DriverMode mode);

  private:
    void registerNwCommands();
    std::string driverStatus(bool write);

    std::string ip_ = "192.168.1.50";
    Driver driverOwn_;                                            // the driver's own settings
    long long ms_ = 8, rc_ = 1000, ic_ = 500, it_ = 50, dp_ = 0;  // the controller's copy
    long long fd_ = 0, ck_ = 0, tp_ = 31;
    DriverMode driverMode_ = DriverMode::Answering;
    struct DriverTransfer {
        bool write = false;
        bool reachable = false;
        std::int64_t startMs = 0;
        bool done = false;
    };
    std::optional<DriverTransfer> driverTransfer_;
};

}  // namespace sim
