// The USB link of the ZRN-GB console: the library handle of the chosen device, the block exchange that
// every window uses, and the exchange with failure handling that the windows with a link flag use.
#pragma once

#include <string>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"

namespace modVeltrunic {

// UsbHandle, UsbResult and UsbDeviceIndex of this process (LinkType is USB).
extern commLink::LinkState state;

constexpr const char* kModelTag = "GBQ";
constexpr int kUsbTimeoutMs = 5000;

// One block exchange on UsbHandle. 1: an exchange was made and reply holds the device's reply (empty
// when the device sent nothing); -1: the command is longer than 64 characters, nothing was sent and
// reply is unchanged; -2: the library call failed (the device gone, the time-out: the handle is then
// closed as by LinkLost) or the link was lost before, reply is empty. Control characters are taken out
// of the command before it is sent.
int UsbSendReceive(const std::string& command, std::string& reply);

// The link failed: the handle is closed once and the link marked lost, so nothing more is written to
// it until a new device choice opens it (Connected).
void LinkLost();
bool LinkLostEarlier();
// A device choice opened the device: the link is usable again and its next loss is reported.
void Connected();

// True while an exchange of SendReceive, its message included, is under way: timer ticks return at
// once meanwhile.
bool ExchangeUnderWay();

// The exchange of a window with a link flag (the main window's LinkOpen, the editor's and the setup
// window's ComStatus). While the flag is clear nothing is sent and the reply is empty. A failed
// exchange (command too long, library failure, an empty reply to a command that does not begin with
// "SA") clears the flag, closes the handle and shows "Communication Error!" (before the close when
// messageFirst), and the reply is empty. The message comes once per lost link across all windows: a
// window that finds the link lost by another clears its flag and sends nothing.
std::string SendReceive(bool& linkFlag, const std::string& command, bool messageFirst);

// The link of the variables and thread windows: UsbSendReceive directly (its result unused, no
// message, no link flag); their ticks rest while an exchange of SendReceive is under way.
commLink::ConsoleLink WindowLink();

// Opens the device chosen at start-up again (after a loader job); true when it opened. A failed open
// marks the link lost.
bool ReopenDevice();

}  // namespace modVeltrunic
