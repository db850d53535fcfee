// The link to the configuration adapter "CFG9" on HID or USB: its search, one command exchange, the
// closing, and the reading and polling of its input line F.
#pragma once

#include <cstdint>
#include <string>

#include "platform/VeltrunicCom.h"
#include "platform/ZelkoHid.h"

namespace adapterLink {

constexpr std::int16_t kNoLink = 0;
constexpr std::int16_t kUsbLink = 1;
constexpr std::int16_t kHidLink = 2;

struct LinkState {
    std::int16_t LinkType = kNoLink;
    platform::UsbHandleT UsbHandle = 0;
    platform::HidHandleT HidHandle = 0;
    std::int16_t UsbResult = 0;
};

// The program's link state, shared by its windows.
LinkState& link();

constexpr const char* kTag = "CFG9";
constexpr const char* kCommunicationError = "Communication Error!";
constexpr const char* kUnplugUsb = "Unplug the USB and retry";

// 2: a HID adapter was found and opened; 1: a USB adapter was found (its index into usbDeviceIndex, not
// opened); 0: none.
std::int16_t FindConfigurator(std::int16_t& usbDeviceIndex);

// One command on the open link; the reply into `reply`. 1 for a completed exchange; negative when the
// exchange failed (a USB command over 64 characters, nothing sent and `reply` unchanged; a failed library
// call, `reply` then empty on USB and the HID buffer on HID).
std::int16_t ConfigSendReceive(const std::string& command, std::string& reply);

void CloseLink();

// The message a failed exchange (negative result or empty reply) is reported with.
const char* LinkFailureMessage();

enum class FLevel { Low, High, Failed };
// The level of F. A failed query (negative result or empty reply) shows its message and gives Failed.
FLevel ReadFInput();

enum class Wait { Matched, NoMatch, Failed };
// Polls F, at most 101 queries back to back, until it shows `level`; Failed after a failed query (its
// message shown).
Wait WaitForFInput(int level);

}  // namespace adapterLink
