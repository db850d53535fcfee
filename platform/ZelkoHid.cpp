/*
 * Offers the HID calls on top of a USB transport. The free functions pass each call to current(),
 * which is the installed backend or a HidOverUsb over device sockets. HidOverUsb finds devices by
 * their product strings, keeps its own handle numbers mapped to the transport's, and fits 63-byte
 * commands into 64-byte blocks.
 */
#include "ZelkoHid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "UsbSocketBackend.h"

namespace platform {

namespace {

std::shared_ptr<HidBackend> defaultBackend() {
    static std::string folder;
    static std::shared_ptr<HidBackend> sockets;
    const char* dir = std::getenv("ZRN_HID_DIR");
    std::string wanted = dir ? dir : "";
    // The same object must serve call after call, since it holds the open handles. A changed
    // folder builds a new one, where handles from the old one are unknown.
    if (!sockets || wanted != folder) {
        folder = wanted;
        sockets = std::make_shared<HidOverUsb>(std::make_shared<UsbSocketBackend>(folder));
    }
    return sockets;
}

std::shared_ptr<HidBackend>& installed() {
    static std::shared_ptr<HidBackend> b;
    return b;
}

// Returns a copy, which keeps the backend alive through the call even if it is replaced meanwhile.
std::shared_ptr<HidBackend> current() {
    return installed() ? installed() : defaultBackend();
}

}  // namespace

HidOverUsb::HidOverUsb(std::shared_ptr<UsbBackend> transport, int timeoutMs)
    : transport_(std::move(transport)) {
    // The time-outs are set on the transport itself, so they apply to whoever else shares it.
    transport_->setTimeouts(timeoutMs, timeoutMs);
}

int HidOverUsb::number() {
    int count = 0;
    return transport_->getNumDevices(count) == 1 ? count : 0;
}

int HidOverUsb::name(int index, std::string& name) {
    unsigned char buffer[257] = {};
    if (transport_->getProductString(index, buffer, 0) == 0)
        return -1;
    // Cuts the name to 12 characters: "ABCDEFGHIJKLMNOP" becomes "ABCDEFGHIJKL".
    buffer[kHidNameLength] = 0;
    name = reinterpret_cast<const char*>(buffer);
    return 1;
}

// Counting first lets the transport refresh its list before the indexes are used. Names are
// compared after the cut, so a longer one matches nothing. Among equal names the first is taken,
// and its refusal ends the search.
int HidOverUsb::open(HidHandleT& handle, const std::string& name) {
    int count = number();
    for (int i = 0; i < count; ++i) {
        std::string listed;
        if (this->name(i, listed) <= 0 || listed != name)
            continue;
        UsbHandleT device = 0;
        if (transport_->open(i, device) == 0)
            return -1;
        handle = nextHandle_++;
        handles_[handle] = device;
        return 1;
    }
    return -1;
}

int HidOverUsb::sendReceive(HidHandleT handle, const std::string& command, std::string& reply) {
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return -1;
    unsigned char out[64] = {};
    unsigned char in[64] = {};
    // Byte 64 of the block stays zero; a longer command is cut at 63.
    std::memcpy(out, command.data(), std::min<std::size_t>(command.size(), kHidBlock));
    if (transport_->sendRecv(it->second, out, 64, 64, in) == 0)
        return -1;
    // The answer ends at its first zero, or at 63 bytes without one. For "OK" two characters are
    // overwritten and the other 61 of reply stay.
    std::size_t length = std::find(in, in + kHidBlock, 0) - in;
    reply.resize(kHidBlock, ' ');
    std::memcpy(reply.data(), in, length);
    return 1;
}

int HidOverUsb::close(HidHandleT handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return -1;
    // The handle is forgotten whatever the transport answers.
    transport_->close(it->second);
    handles_.erase(it);
    return 1;
}

void setHidBackend(std::shared_ptr<HidBackend> backend) {
    installed() = std::move(backend);
}

int GetZelkoHIDnumber() {
    return current()->number();
}

int GetZelkoHIDName(int index, std::string& name) {
    return current()->name(index, name);
}

int OpenZelkoHID(HidHandleT& handle, const std::string& name) {
    return current()->open(handle, name);
}

int SendReceiveZelkoHID(HidHandleT handle, const std::string& command, std::string& reply) {
    reply.resize(kHidBlock, ' ');
    std::string block = command.substr(0, kHidBlock);
    block.resize(kHidBlock, ' ');
    // The backend writes into a copy, so a failed call can't leave half an answer in reply; only
    // its length has been set to 63 by then.
    std::string buffer = reply;
    int result = current()->sendReceive(handle, block, buffer);
    if (result < 0)
        return result;
    reply = buffer;
    return result;
}

int CloseZelkoHID(HidHandleT handle) {
    return current()->close(handle);
}

}  // namespace platform
