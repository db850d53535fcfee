// Installing the in-process devices as the USB library (kept apart so that the backend links alone).
#include "InProcessUsb.h"

namespace sim {

InProcessUsb::InProcessUsb(std::vector<std::shared_ptr<Device>> devices, std::shared_ptr<FrameLog> log)
    : log_(std::move(log)), backend_(std::make_shared<InProcessUsbBackend>(std::move(devices), log_)) {
    platform::setUsbBackend(backend_);
}

InProcessUsb::~InProcessUsb() {
    platform::setUsbBackend(nullptr);
}

}  // namespace sim
