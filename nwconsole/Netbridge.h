// The console's Ethernet link: the address and port typed in the start window, the library handle,
// the link state, and SendReceive, the one exchange every window of the console uses.
#pragma once

#include <cstdint>
#include <string>

#include "common/ConsoleLink.h"
#include "common/LinkState.h"

namespace Netbridge {

extern std::string DeviceIP;    // as typed in the start window (checked there)
extern std::string SocketPort;  // as typed (checked there)
extern std::int32_t NetHandle;  // -1 after a failed open
// LinkOpen, LinkType (3), FirmwareVersion, GuiVersion, ModelName, CodeSpaceLines.
extern commLink::LinkState state;

// One exchange: the command (control characters removed, at most 64 characters) in a zero-filled
// 65-byte buffer, the reply up to its zero byte, then a 5 ms pause. An empty reply shows
// "Comm Error! No resposne to command: " + the command + "."; a command too long for the buffer is
// not sent and shows why. The caller goes on with the reply, empty after a failure. While one such
// message is open, a second failure shows none.
// `report` false: a failure shows nothing (a poll that has reported its lost link once).
void SendReceive(const std::string& command, std::string& reply, bool report = true);
// The same as a console exchange: -1 when the reply was empty (already reported), else 0.
int Exchange(const std::string& command, std::string& reply);
commLink::ConsoleLink Link();

// NetHandle becomes the library's handle for SocketPort and DeviceIP; false when the open failed.
bool OpenLink();
void CloseLink();

}  // namespace Netbridge
