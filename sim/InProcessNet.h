// The Ethernet library answered by simulated devices inside the test process. While an InProcessNet
// lives, platform::fnNetbridge... reach its devices at the addresses and ports given, synchronously,
// with the devices' faults applied; every command and reply goes to the frame log (channel "TCP0",
// the reply with its zero byte, as on the wire), and every open and close to the link events.
//
//     sim::InProcessNet net({{"127.0.0.1", 5001, nw}});
//     net.log().commandsIn();   // the commands the device received
//     net.events();             // "open 127.0.0.1:5001 -> 1", "close 1"
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Netbridge.h"
#include "sim/Device.h"
#include "sim/FrameLog.h"

namespace sim {

struct NetEndpoint {
    std::string address;
    int port = 0;
    std::shared_ptr<Device> device;
};

class InProcessNetBackend : public platform::NetBackend {
  public:
    InProcessNetBackend(std::vector<NetEndpoint> endpoints, std::shared_ptr<FrameLog> log);

    std::int32_t open(std::uint16_t port, const char* address, int connectWaitMs) override;
    std::int32_t sendRecv(std::uint32_t handle, const unsigned char* command, unsigned char* reply) override;
    std::int32_t close(std::uint32_t handle) override;

    const std::vector<std::string>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    bool anyOpen() const { return !handles_.empty(); }
    // The device no longer accepts connections (true) or does again.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    // The bytes of every command buffer handed to the library, all 65 of them.
    const std::vector<std::string>& buffers() const { return buffers_; }
    // The connect wait each open was given, in ms.
    const std::vector<int>& connectWaits() const { return connectWaits_; }

  private:
    std::vector<NetEndpoint> endpoints_;
    std::shared_ptr<FrameLog> log_;
    std::map<std::uint32_t, std::shared_ptr<Device>> handles_;
    std::uint32_t next_ = 1;
    bool refusing_ = false;
    std::vector<std::string> events_;
    std::vector<std::string> buffers_;
    std::vector<int> connectWaits_;
};

class InProcessNet {
  public:
    explicit InProcessNet(std::vector<NetEndpoint> endpoints,
                          std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>());
    ~InProcessNet();  // restores plain TCP
    InProcessNet(const InProcessNet&) = delete;
    InProcessNet& operator=(const InProcessNet&) = delete;

    FrameLog& log() const { return *log_; }
    InProcessNetBackend& backend() const { return *backend_; }
    const std::vector<std::string>& events() const { return backend_->events(); }

  private:
    std::shared_ptr<FrameLog> log_;
    std::shared_ptr<InProcessNetBackend> backend_;
};

}  // namespace sim
