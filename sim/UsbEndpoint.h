// The USB side of a simulated device: a 64-byte command block in, a 64-byte reply block out. Used by the
// in-process USB backend and by the USB socket server.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/Device.h"
#include "sim/FrameLog.h"

namespace sim {

using UsbBlock = std::array<unsigned char, 64>;

// The text of a block: its bytes before the first zero byte (all 64 when there is none).
std::string usbBlockText(const unsigned char* block, int length);
UsbBlock usbBlockOf(const std::string& text);  // the text's first 64 bytes, zero-filled

struct UsbAnswer {
    bool replied = false;  // false: the device stays silent (or vanished); the caller times out
    bool vanish = false;
    int delayMs = 0;
    UsbBlock block{};
};

// Answers one command block on `channel` ("USB0", ...), logging block and reply.
UsbAnswer answerUsbBlock(Device& device, const UsbBlock& command, const std::string& channel, FrameLog& log);

}  // namespace sim
