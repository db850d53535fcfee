// The HID library answered by simulated devices inside the test process. While an InProcessHid lives,
// platform::...ZelkoHID reach its devices (index 0, 1, ... in the order given); frames are logged under
// "HID0", "HID1", ...
//
//     sim::InProcessHid hid({adapter});
//     hid.log().commandsIn();   // the commands as the device read them
#pragma once

#include <memory>
#include <vector>

#include "sim/Device.h"
#include "sim/FrameLog.h"
#include "sim/InProcessUsb.h"

namespace sim {

class InProcessHid {
  public:
    explicit InProcessHid(std::vector<std::shared_ptr<Device>> devices,
                          std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>());
    ~InProcessHid();  // restores the default backend
    InProcessHid(const InProcessHid&) = delete;
    InProcessHid& operator=(const InProcessHid&) = delete;

    FrameLog& log() const { return *log_; }
    InProcessUsbBackend& transport() const { return *transport_; }

  private:
    std::shared_ptr<FrameLog> log_;
    std::shared_ptr<InProcessUsbBackend> transport_;
};

}  // namespace sim
