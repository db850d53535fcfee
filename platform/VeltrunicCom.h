// The maker's USB library, as the programs call it. Devices are served by the simulator (or a real
// bridge) behind a backend; results follow the library: 1 (or non-zero) success, 0 failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

using UsbHandleT = std::int32_t;

class UsbBackend {
  public:
    virtual ~UsbBackend() = default;
    virtual int getNumDevices(int& count) = 0;
    virtual int getProductString(int index, unsigned char* buffer, int flags) = 0;  // 257-byte buffer
    virtual int setTimeouts(int readMs, int writeMs) = 0;
    virtual int open(int index, UsbHandleT& handle) = 0;
    virtual int flush(UsbHandleT handle) = 0;
    virtual int sendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                         unsigned char* in) = 0;
    virtual int close(UsbHandleT handle) = 0;
};

// The backend in use: by default the one that finds devices through $ZRN_USB_DIR.
void setUsbBackend(std::shared_ptr<UsbBackend> backend);  // nullptr restores the default

int fnVeltrunicComGetNumDevices(int& count);
int fnVeltrunicComGetProductString(int index, unsigned char* buffer, int flags);
int fnVeltrunicComSetTimeouts(int readMs, int writeMs);
int fnVeltrunicComOpen(int index, UsbHandleT& handle);
int fnVeltrunicComFlush(UsbHandleT handle);
int fnVeltrunicComSendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                           unsigned char* in);
int fnVeltrunicComClose(UsbHandleT handle);

}  // namespace platform
