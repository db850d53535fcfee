// A USB library backend inside the test process: devices are a product string and a reply function.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/VeltrunicCom.h"

namespace platform {

class UsbInProcess : public UsbBackend {
  public:
    // Gets the command text (the block up to its first zero byte) and gives the reply text; the
    // reply block is the reply's bytes followed by zeros.
    using Reply = std::function<std::string(const std::string& command)>;

    // Returns the new device's index.
    int addDevice(std::string productString, Reply reply);

    // What the library reports when asked for the device count (1 means the count is valid).
    void setCountResult(int result) { countResult_ = result; }
    // Makes every open of the device fail (also when it is free).
    void setOpenFails(int index, bool fails);

    // A device is held by one handle at a time: opening it again fails until that handle is closed.
    bool isOpen(UsbHandleT handle) const { return handles_.count(handle) != 0; }
    std::vector<UsbHandleT> openHandles(int index) const;
    int flushes(UsbHandleT handle) const;
    const std::vector<std::string>& blocks(int index) const;  // every block received, in full
    std::vector<std::string> commands(int index) const;       // the same blocks as command texts
    int readTimeoutMs() const { return readTimeoutMs_; }
    int writeTimeoutMs() const { return writeTimeoutMs_; }

    int getNumDevices(int& count) override;
    int getProductString(int index, unsigned char* buffer, int flags) override;
    int setTimeouts(int readMs, int writeMs) override;
    int open(int index, UsbHandleT& handle) override;
    int flush(UsbHandleT handle) override;
    int sendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                 unsigned char* in) override;
    int close(UsbHandleT handle) override;  // unknown and stale handles are harmless

  private:
    struct Device {
        std::string product;
        Reply reply;
        bool openFails = false;
        std::vector<std::string> blocks;
    };

    bool validIndex(int index) const { return index >= 0 && index < static_cast<int>(devices_.size()); }

    std::vector<Device> devices_;
    std::map<UsbHandleT, int> handles_;  // open handle -> device index
    std::map<UsbHandleT, int> flushes_;
    UsbHandleT nextHandle_ = 101;
    int countResult_ = 1;
    int readTimeoutMs_ = 0;
    int writeTimeoutMs_ = 0;
};

}  // namespace platform
