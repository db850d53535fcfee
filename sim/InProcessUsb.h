// The USB library answered by simulated devices inside the test process. While an InProcessUsb lives,
// platform::fnVeltrunicCom... reach its devices (index 0, 1, ... in the order given). Unlike the socket
// server, a device may be open under several handles here: the programs a test runs in one process
// would each be a process of their own, whose handles end with it.
//
//     sim::InProcessUsb usb({hv});          // one device at index 0
//     usb.log().commandsIn();               // the commands it received
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/VeltrunicCom.h"
#include "sim/Device.h"
#include "sim/FrameLog.h"

namespace sim {

class InProcessUsbBackend : public platform::UsbBackend {
  public:
    // Frames are logged under `channel` and the device's index ("USB0", ...).
    InProcessUsbBackend(std::vector<std::shared_ptr<Device>> devices, std::shared_ptr<FrameLog> log,
                        std::string channel = "USB");

    int getNumDevices(int& count) override;
    int getProductString(int index, unsigned char* buffer, int flags) override;
    int setTimeouts(int readMs, int writeMs) override;
    int open(int index, platform::UsbHandleT& handle) override;
    int flush(platform::UsbHandleT handle) override;
    int sendRecv(platform::UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override;
    int close(platform::UsbHandleT handle) override;

    void vanish(int index);  // the device is unplugged: open handles fail, it is no longer listed
    bool isOpen(int index) const;

  private:
    std::vector<std::shared_ptr<Device>> present() const;

    std::vector<std::shared_ptr<Device>> devices_;
    std::vector<bool> gone_;
    std::shared_ptr<FrameLog> log_;
    std::string channel_;
    std::map<platform::UsbHandleT, std::shared_ptr<Device>> handles_;
    platform::UsbHandleT nextHandle_ = 0x101;
    int readTimeoutMs_ = 5000;
};

class InProcessUsb {
  public:
    explicit InProcessUsb(std::vector<std::shared_ptr<Device>> devices,
                          std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>());
    ~InProcessUsb();  // restores the default backend
    InProcessUsb(const InProcessUsb&) = delete;
    InProcessUsb& operator=(const InProcessUsb&) = delete;

    FrameLog& log() const { return *log_; }
    InProcessUsbBackend& backend() const { return *backend_; }

  private:
    std::shared_ptr<FrameLog> log_;
    std::shared_ptr<InProcessUsbBackend> backend_;
};

}  // namespace sim
