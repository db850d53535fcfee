#include "VeltrunicCom.h"

#include <cstdlib>
#include <string>

#include "UsbSocketBackend.h"

namespace platform {

namespace {

// By default the devices are those served in the folder named by $ZRN_USB_DIR (none when it is unset);
// the folder is looked up again on each call, so a changed variable takes effect.
std::shared_ptr<UsbBackend> defaultBackend() {
    static std::string folder;
    static std::shared_ptr<UsbBackend> sockets;
    const char* dir = std::getenv("ZRN_USB_DIR");
    std::string wanted = dir ? dir : "";
    if (!sockets || wanted != folder) {
        folder = wanted;
        sockets = std::make_shared<UsbSocketBackend>(folder);
    }
    return sockets;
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
