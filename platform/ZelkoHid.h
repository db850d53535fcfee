// The maker's HID library, as the configurators call it. A HID device is reached through the same device
// transport as the USB library (a UsbBackend), with HID's own framing on top: a 63-byte command and a
// 63-byte reply buffer into which the device's answer is written from its start, the rest of the buffer
// left as it was. Results: a positive value on success, a negative one on failure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/VeltrunicCom.h"

namespace platform {

using HidHandleT = std::int32_t;

constexpr int kHidBlock = 63;       // command and reply buffer
constexpr int kHidNameLength = 12;  // the name buffer of GetZelkoHIDName

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    virtual int number() = 0;
    virtual int name(int index, std::string& name) = 0;
    virtual int open(HidHandleT& handle, const std::string& name) = 0;
    virtual int sendReceive(HidHandleT handle, const std::string& command, std::string& reply) = 0;
    virtual int close(HidHandleT handle) = 0;
};

// HID framing over a device transport: device names are the transport's product strings (cut to the
// name buffer), the exchange a 64-byte block holding the 63-byte command.
class HidOverUsb : public HidBackend {
  public:
    explicit HidOverUsb(std::shared_ptr<UsbBackend> transport, int timeoutMs = 1000);

    int number() override;
    int name(int index, std::string& name) override;
    int open(HidHandleT& handle, const std::string& name) override;
    int sendReceive(HidHandleT handle, const std::string& command, std::string& reply) override;
    int close(HidHandleT handle) override;

  private:
    std::shared_ptr<UsbBackend> transport_;
    std::map<HidHandleT, UsbHandleT> handles_;
    HidHandleT nextHandle_ = 1;
};

// The backend in use: by default HID devices served in the folder named by $ZRN_HID_DIR.
void setHidBackend(std::shared_ptr<HidBackend> backend);  // nullptr restores the default

// The number of HID devices (0 when there are none).
int GetZelkoHIDnumber();
// The name of device `index` (at most 12 characters) into `name`; positive on success.
int GetZelkoHIDName(int index, std::string& name);
// Opens the device of that name and sets `handle`; positive on success.
int OpenZelkoHID(HidHandleT& handle, const std::string& name);
// Sends the 63-character command and writes the device's answer into the start of `reply` (made 63
// characters long first: cut or padded with spaces). Negative on failure, `reply` then unchanged.
int SendReceiveZelkoHID(HidHandleT handle, const std::string& command, std::string& reply);
int CloseZelkoHID(HidHandleT handle);

}  // namespace platform
