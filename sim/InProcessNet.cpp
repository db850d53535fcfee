/*
 * Answers the Ethernet library's calls from simulated devices: open matches an address and port to
 * an endpoint and issues a handle, sendRecv passes one command to that handle's device, and close
 * drops the handle. Delays and timeouts are slept out in the calling thread. A lost link drops the
 * handle too, so later calls with it fail until a new open issues another number.
 */
#include "InProcessNet.h"

#include <algorithm>
#include <cstring>

#include "platform/Sleep.h"

namespace sim {

InProcessNetBackend::InProcessNetBackend(std::vector<NetEndpoint> endpoints, std::shared_ptr<FrameLog> log)
    : endpoints_(std::move(endpoints)), log_(std::move(log)) {}

std::int32_t InProcessNetBackend::open(std::uint16_t port, const char* address, int connectWaitMs) {
    connectWaits_.push_back(connectWaitMs);
    const std::string where = std::string(address ? address : "") + ":" + std::to_string(port);
    // A null address matches no endpoint and ends as a refused open, logged with an empty address
    // part.
    auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const NetEndpoint& e) {
        return address != nullptr && e.address == address && e.port == port;
    });
    if (it == endpoints_.end() || refusing_) {
        events_.push_back("open " + where + " -> -1");
        return -1;
    }
    const std::uint32_t handle = next_++;
    handles_[handle] = it->device;
    events_.push_back("open " + where + " -> " + std::to_string(handle));
    return static_cast<std::int32_t>(handle);
}

std::int32_t InProcessNetBackend::sendRecv(std::uint32_t handle, const unsigned char* command,
                                           unsigned char* reply) {
    // Recorded before the handle is checked, and in full past the text's zero byte, so command
    // must point to at least kNetBufferSize readable bytes.
    buffers_.emplace_back(reinterpret_cast<const char*>(command), platform::kNetBufferSize);
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return platform::kNetLinkLost;
    std::shared_ptr<Device> device = it->second;
    const std::string text(reinterpret_cast<const char*>(command),
                           strnlen(reinterpret_cast<const char*>(command), platform::kNetBufferSize));
    log_->add({device->clock().nowMs(), "TCP0", LoggedFrame::Direction::In, text, 0});
    // An empty command never reaches the device; it costs the whole reply timeout.
    if (text.empty()) {
        platform::Sleep(platform::kNetReplyTimeoutMs);
        return -1;
    }
    Response r = device->respond(text, Link::Serial);
    if (r.vanish) {
        handles_.erase(it);
        events_.push_back("lost " + std::to_string(handle));
        return platform::kNetLinkLost;
    }
    // A delay exactly equal to the timeout still gets its reply. Unlike a vanished link, a timeout
    // leaves the handle open.
    if (r.silent || r.delayMs > platform::kNetReplyTimeoutMs) {
        platform::Sleep(platform::kNetReplyTimeoutMs);
        return -1;
    }
    if (r.delayMs > 0)
        platform::Sleep(r.delayMs);
    log_->add(
        {device->clock().nowMs(), "TCP0", LoggedFrame::Direction::Out, r.text + std::string(1, '\0'), 0});
    // A longer reply is cut to the buffer size, though the log keeps it whole. No zero byte is
    // added, so the caller must go by the returned length.
    const std::size_t n = std::min(r.text.size(), static_cast<std::size_t>(platform::kNetBufferSize));
    std::memcpy(reply, r.text.data(), n);
    return static_cast<std::int32_t>(n);
}

std::int32_t InProcessNetBackend::close(std::uint32_t handle) {
    events_.push_back("close " + std::to_string(static_cast<std::int32_t>(handle)));
    return handles_.erase(handle) ? 1 : 0;
}

InProcessNet::InProcessNet(std::vector<NetEndpoint> endpoints, std::shared_ptr<FrameLog> log)
    : log_(std::move(log)), backend_(std::make_shared<InProcessNetBackend>(std::move(endpoints), log_)) {
    platform::setNetBackend(backend_);
}

InProcessNet::~InProcessNet() {
    platform::setNetBackend(nullptr);
}

}  // namespace sim
