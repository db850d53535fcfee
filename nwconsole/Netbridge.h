// The console's Ethernet link: the address and port typed in the start window, the library handle,
// the link state, and SendReceive, the one exchange every window of the console uses. The start
// window owns it; the main window is handed it and hands each child window its ConsoleLink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"

namespace Netbridge {

class EthernetLink {
  public:
    std::string DeviceIP;         // as typed in the start window (checked there)
    std::string SocketPort;       // as typed (checked there)
    std::int32_t NetHandle = -1;  // -1 after a failed open
    // Open(), LinkType() (3), FirmwareVersion, GuiVersion, ModelName, CodeSpaceLines.
    commLink::LinkState state;
    // Runs when a failure has marked the link lost, before its message is shown (the main window shows
    // its values as unread).
    std::function<void()> OnLinkLost;

    // One exchange: the command (control characters removed, at most 64 characters) in a zero-filled
    // 65-byte buffer, the reply up to its zero byte without the CR and LF at its ends, then a 5 ms
    // pause. An empty reply shows "Comm Error! No resposne to command: " + the command + ".", once per
    // lost link: no more until the command that went unanswered is answered again or the main
    // window's poll has a whole round answered (LinkState::PollTickAnswered). A link the library
    // reports failed is closed and marked unusable and lost (PortLost); nothing goes out on it until the
    // start window connects again.
    // A command too long for the buffer is not sent and shows why. The caller goes on with the reply,
    // empty after a failure.
    // `report` false: a failure is not said here; the caller says it with ReportUnanswered once it has
    // shown what the failure leaves unread.
    void SendReceive(const std::string& command, std::string& reply, bool report = true);
    void ReportUnanswered(const std::string& command);
    // The same as a console exchange: -1 when the reply was empty (already reported), else 0.
    int Exchange(const std::string& command, std::string& reply);
    // The handle a child window is given: this link's state and Exchange.
    commLink::ConsoleLink Link();

    // NetHandle becomes the library's handle for SocketPort and DeviceIP; false when the open failed.
    // A new open also forgets an earlier lost link.
    bool OpenLink();
    void CloseLink();
    // The link was lost: closed, unusable, and nothing goes out on it until a new open.
    bool LinkLost() const;
    // Marks the link lost without a message of its own (the failure has been said another way).
    void MarkLost(bool reported);

  private:
    void Report(const std::string& text);
    bool messageOpen_ = false;
};

}  // namespace Netbridge
