/*
 * Puts an adapter over the in-process USB backend in place as the HID library; log_ is initialised
 * first because the transport shares it.
 */
#include "InProcessHid.h"

#include "platform/ZelkoHid.h"

namespace sim {

InProcessHid::InProcessHid(std::vector<std::shared_ptr<Device>> devices, std::shared_ptr<FrameLog> log)
    : log_(std::move(log)),
      transport_(std::make_shared<InProcessUsbBackend>(std::move(devices), log_, "HID")) {
    platform::setHidBackend(std::make_shared<platform::HidOverUsb>(transport_));
}

InProcessHid::~InProcessHid() {
    platform::setHidBackend(nullptr);
}

}  // namespace sim
