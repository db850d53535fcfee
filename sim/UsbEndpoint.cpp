/*
 * Turns a 64-byte USB block into command text, has the device answer it and packs the answer into
 * a block of the same size, logging the command and any reply.
 */
#include "UsbEndpoint.h"

#include <algorithm>
#include <cstring>

namespace sim {

std::string usbBlockText(const unsigned char* block, int length) {
    const unsigned char* end = std::find(block, block + length, 0);
    return std::string(reinterpret_cast<const char*>(block), static_cast<std::size_t>(end - block));
}

std::string Device::usbCommandText(const unsigned char* block, int length) const {
    return usbBlockText(block, length);
}

UsbBlock usbBlockOf(const std::string& text) {
    UsbBlock block{};
    std::memcpy(block.data(), text.data(), std::min(text.size(), block.size()));
    return block;
}

UsbAnswer answerUsbBlock(Device& device, const UsbBlock& command, const std::string& channel, FrameLog& log) {
    std::string text = device.usbCommandText(command.data(), static_cast<int>(command.size()));
    std::int64_t now = device.clock().nowMs();
    log.add({now, channel, LoggedFrame::Direction::In, text, 0});
    Response r = device.respond(text, Link::Usb);
    UsbAnswer answer;
    answer.vanish = r.vanish;
    // The command is in the log by now, and `replied` stays false, so the caller gets no block to
    // deliver.
    if (r.silent || r.vanish)
        return answer;
    std::string reply = r.text + (r.trailingLf ? "\n" : "");
    answer.replied = true;
    answer.delayMs = r.delayMs;
    answer.block = usbBlockOf(reply);
    // Logged from the block, so a reply cut at 64 bytes appears as cut. The stamp adds the delay,
    // which this function does not wait out itself.
    log.add({now + r.delayMs, channel, LoggedFrame::Direction::Out,
             usbBlockText(answer.block.data(), static_cast<int>(answer.block.size())), 0});
    return answer;
}

}  // namespace sim
