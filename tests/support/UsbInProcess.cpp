/*
 * Stands in for a USB library in memory: a test adds devices with a reply function, the code under
 * test opens one by index and exchanges blocks through the handle, and the test reads back what
 * arrived. One table maps open handles to device indexes, and a device is held while an entry
 * points to it. Devices are never removed, so an index stays valid.
 */
#include "tests/support/UsbInProcess.h"

#include <algorithm>
#include <cstring>

namespace platform {

int UsbInProcess::addDevice(std::string productString, Reply reply) {
    devices_.push_back({std::move(productString), std::move(reply), false, {}});
    return static_cast<int>(devices_.size()) - 1;
}

void UsbInProcess::setOpenFails(int index, bool fails) {
    if (validIndex(index))
        devices_[static_cast<size_t>(index)].openFails = fails;
}

std::vector<UsbHandleT> UsbInProcess::openHandles(int index) const {
    std::vector<UsbHandleT> out;
    for (const auto& [handle, device] : handles_) {
        if (device == index)
            out.push_back(handle);
    }
    return out;
}

int UsbInProcess::flushes(UsbHandleT handle) const {
    // Counts outlive the handle, because close() erases only its entry in the handle table.
    auto it = flushes_.find(handle);
    return it == flushes_.end() ? 0 : it->second;
}

const std::vector<std::string>& UsbInProcess::blocks(int index) const {
    // The result is a reference, so a bad index needs an empty list that outlives the call.
    static const std::vector<std::string> none;
    return validIndex(index) ? devices_[static_cast<size_t>(index)].blocks : none;
}

std::vector<std::string> UsbInProcess::commands(int index) const {
    std::vector<std::string> out;
    for (const std::string& b : blocks(index))
        out.push_back(b.substr(0, b.find('\0')));
    return out;
}

int UsbInProcess::getNumDevices(int& count) {
    count = static_cast<int>(devices_.size());
    return countResult_;
}

int UsbInProcess::getProductString(int index, unsigned char* buffer, int) {
    if (!validIndex(index) || buffer == nullptr)
        return 0;
    const std::string& p = devices_[static_cast<size_t>(index)].product;
    // Up to 256 bytes and a closing zero are written, so the buffer needs room for 257.
    const size_t n = std::min<size_t>(p.size(), 256);
    std::memcpy(buffer, p.data(), n);
    buffer[n] = 0;
    return 1;
}

int UsbInProcess::setTimeouts(int readMs, int writeMs) {
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
    return 1;
}

int UsbInProcess::open(int index, UsbHandleT& handle) {
    if (!validIndex(index) || devices_[static_cast<size_t>(index)].openFails || !openHandles(index).empty()) {
        return 0;
    }
    // Numbers are not reused, so a stale handle cannot reach a device opened later.
    handle = nextHandle_++;
    handles_[handle] = index;
    return 1;
}

int UsbInProcess::flush(UsbHandleT handle) {
    if (!isOpen(handle))
        return 0;
    ++flushes_[handle];
    return 1;
}

int UsbInProcess::sendRecv(UsbHandleT handle, const unsigned char* out, int outLen, int inLen,
                           unsigned char* in) {
    // Cleared before the handle is checked: a failed call leaves zeros too, and a short reply is
    // padded with them.
    if (in != nullptr && inLen > 0)
        std::memset(in, 0, static_cast<size_t>(inLen));
    auto it = handles_.find(handle);
    if (it == handles_.end() || out == nullptr || outLen < 0)
        return 0;
    Device& d = devices_[static_cast<size_t>(it->second)];
    std::string block(reinterpret_cast<const char*>(out), static_cast<size_t>(outLen));
    // Stored before the reply function runs, so that function already finds this block in
    // blocks().
    d.blocks.push_back(block);
    const std::string reply = d.reply ? d.reply(block.substr(0, block.find('\0'))) : std::string();
    if (in != nullptr && inLen > 0) {
        std::memcpy(in, reply.data(), std::min(reply.size(), static_cast<size_t>(inLen)));
    }
    return 1;
}

int UsbInProcess::close(UsbHandleT handle) {
    return handles_.erase(handle) ? 1 : 0;
}

}  // namespace platform
