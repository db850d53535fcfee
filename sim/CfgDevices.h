// zrnsim's configuration adapters: the "CFG9" adapter on HID or USB with a microstep driver behind it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/CfgAdapter.h"
#include "sim/Clock.h"

namespace sim {

class CfgDevices {
  public:
    static const char* const kUsage;

    // Takes one of its options; false when the option is none of them. Throws std::invalid_argument on a
    // malformed value.
    bool take(const std::string& option, const std::string& value);
    bool empty() const { return wanted_.empty(); }

    void build(std::shared_ptr<Clock> clock);
    std::vector<std::shared_ptr<Device>> hidDevices() const;
    std::vector<std::shared_ptr<Device>> usbDevices() const;

  private:
    struct Wanted {
        bool hid = false;
        CfgDriver::Profile profile = CfgDriver::Profile::Tdh;
        int version = 0;
        std::shared_ptr<CfgAdapter> adapter;
    };
    std::vector<Wanted> wanted_;
    bool absent_ = false;
    int stuckAt_ = 0, latency_ = 0, unplugAt_ = 0, failAfter_ = 0;
};

}  // namespace sim
