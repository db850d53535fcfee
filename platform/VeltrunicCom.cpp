#include "VeltrunicCom.h"

namespace platform {

namespace {

// Until a device server is attached, the library sees no device; every handle is unknown.
class NoDevices : public UsbBackend {
  public:
    int getNumDevices(int& count) override {
        count = 0;
        return 1;
    }
    int getProductString(int, unsigned char*, int) override { return 0; }
    int setTimeouts(int, int) override { return 1; }
    int open(int, UsbHandleT&) override { return 0; }
    int flush(UsbHandleT) override { return 0; }
    int sendRecv(UsbHandleT, const unsigned char*, int, int, unsigned char*) override { return 0; }
    int close(UsbHandleT) override { return 0; }
};

std::shared_ptr<UsbBackend> defaultBackend() {
    static const std::shared_ptr<UsbBackend> none = std::make_shared<NoDevices>();
    return none;
}

std::shared_ptr<UsbBackend>& installed() {
    static std::shared_ptr<UsbBackend> b;
    return b;
}

// A copy is held for the call, so a backend replaced meanwhile stays alive until it returns.
std::shared_ptr<UsbBackend> current() {
    return installed() ? installed() : defaultBackend();
}

}  // namespace

void setUsbBackend(std::shared_ptr<UsbBackend> backend) {
    installed() = std::move(backend);
}

UsbBackend& usbBackend() {
    return installed() ? *installed() : *defaultBackend();
}

int fnVeltrunicComGetNumDevices(int& count) {
    return current()->getNumDevices(count);
}

int fnVeltrunicComGetProductString(int index, unsigned char* buffer, int flags) {
    return current()->getProductString(index, buffer, flags);
}

int fnVeltrunicComSetTimeouts(int readMs, int writeMs) {
    return current()->setTimeouts(readMs, writeMs);
}

int fnVeltrunicComOpen(int index, UsbHandleT& handle) {
    return current()->open(index, handle);
}

int fnVeltrunicComFlush(UsbHandleT handle) {
    return current()->flush(handle);
}

int fnVeltrunicComSendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                           unsigned char* in) {
    return current()->sendRecv(handle, out, outLen, inLen, in);
}

int fnVeltrunicComClose(UsbHandleT handle) {
    return current()->close(handle);
}

}  // namespace platform
