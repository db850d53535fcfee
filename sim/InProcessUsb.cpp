/*
 * Answers the USB library's calls from a fixed list of devices, each with a flag for being
 * unplugged. Callers choose a device by its place among those still present, and open turns that
 * place into a handle which sendRecv uses from then on. Unplugging only sets the flag: the list
 * never shrinks, so a device keeps its log channel, and its handles stay in the map but fail until
 * closed.
 */
#include "InProcessUsb.h"

#include <algorithm>
#include <cstring>

#include "platform/Sleep.h"
#include "sim/UsbEndpoint.h"

namespace sim {

InProcessUsbBackend::InProcessUsbBackend(std::vector<std::shared_ptr<Device>> devices,
                                         std::shared_ptr<FrameLog> log, std::string channel)
    : devices_(std::move(devices)),
      gone_(devices_.size(), false),
      log_(std::move(log)),
      channel_(std::move(channel)) {}

// The indexes callers pass count within this list, so they shift when a device goes: with A, B and
// C wired and A gone, index 0 is B.
std::vector<std::shared_ptr<Device>> InProcessUsbBackend::present() const {
    std::vector<std::shared_ptr<Device>> list;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (!gone_[i])
            list.push_back(devices_[i]);
    }
    return list;
}

int InProcessUsbBackend::getNumDevices(int& count) {
    count = static_cast<int>(present().size());
    return 1;
}

int InProcessUsbBackend::getProductString(int index, unsigned char* buffer, int flags) {
    (void)flags;
    buffer[0] = 0;
    auto list = present();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return 0;
    // At most 256 characters plus the zero byte are written, so the buffer needs room for 257.
    std::string text = list[index]->usbProductString().substr(0, 256);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return 1;
}

int InProcessUsbBackend::setTimeouts(int readMs, int writeMs) {
    (void)writeMs;
    readTimeoutMs_ = readMs;
    return 1;
}

int InProcessUsbBackend::open(int index, platform::UsbHandleT& handle) {
    auto list = present();
    handle = 0;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return 0;
    // Asked only once the index is known to be good, so a bad index does not use up a planned open
    // failure.
    if (list[index]->faults().takeOpenFailure())
        return 0;
    handle = nextHandle_++;
    handles_[handle] = list[index];
    list[index]->opened();
    return 1;
}

int InProcessUsbBackend::flush(platform::UsbHandleT handle) {
    return handles_.count(handle) ? 1 : 0;
}

int InProcessUsbBackend::sendRecv(platform::UsbHandleT handle, const unsigned char* out, int outLen,
                                  int inLen, unsigned char* in) {
    if (outLen < 0 || outLen > 64 || inLen < 0 || inLen > 64)
        return 0;
    int inBytes = inLen;
    // Cleared before the handle is looked up, so a failed exchange leaves zeros rather than an old
    // reply; only a rejected length leaves the buffer untouched.
    std::memset(in, 0, static_cast<std::size_t>(inBytes));
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return 0;
    // The place in the full list, not among the present devices, names the log channel and finds
    // the unplugged flag.
    std::size_t index =
        static_cast<std::size_t>(std::find(devices_.begin(), devices_.end(), it->second) - devices_.begin());
    if (gone_[index])
        return 0;
    // A command shorter than the block is filled up with zeros.
    UsbBlock block{};
    std::memcpy(block.data(), out, static_cast<std::size_t>(outLen));
    UsbAnswer answer = answerUsbBlock(*it->second, block, channel_ + std::to_string(index), *log_);
    if (answer.vanish)
        gone_[index] = true;
    // A reply that takes exactly the read timeout still arrives; a later one costs the caller the
    // timeout and is dropped.
    if (!answer.replied || answer.delayMs > readTimeoutMs_) {
        platform::Sleep(readTimeoutMs_);
        return 0;
    }
    if (answer.delayMs > 0)
        platform::Sleep(answer.delayMs);
    std::memcpy(in, answer.block.data(), static_cast<std::size_t>(inBytes));
    return 1;
}

int InProcessUsbBackend::close(platform::UsbHandleT handle) {
    return handles_.erase(handle) ? 1 : 0;
}

// Here and in isOpen the index counts in the original order, whatever has been unplugged since.
void InProcessUsbBackend::vanish(int index) {
    if (index >= 0 && index < static_cast<int>(gone_.size()))
        gone_[index] = true;
}

bool InProcessUsbBackend::isOpen(int index) const {
    if (index < 0 || index >= static_cast<int>(devices_.size()))
        return false;
    return std::any_of(handles_.begin(), handles_.end(),
                       [&](const auto& h) { return h.second == devices_[index]; });
}

}  // namespace sim
