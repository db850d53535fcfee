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

// A lost link's quiet connect waits at most this long for the device, so taking the link back never
// holds the window longer (the user's own connect waits platform::kNetConnectTimeoutMs).
constexpr int kReconnectWaitMs = 100;

// The peer's answers to the identity check of a new link: "VER" of this model's form, then "ID" naming
// no other model.
struct PeerIdentity {
    enum class Check { Device, Silent, Refused };
    Check check = Check::Silent;
    std::string ver, id;
    std::string refusal;  // for a refused peer: what it answered, where (nwValues::PeerRefused)
};
// The check with `ask`, one exchange a command (empty: no reply); the peer answered at `where`.
PeerIdentity CheckPeer(const std::string& where, const std::function<std::string(const std::string&)>& ask);

class EthernetLink {
  public:
    EthernetLink();
    EthernetLink(const EthernetLink&) = delete;  // the link state's reopen points into it
    EthernetLink& operator=(const EthernetLink&) = delete;

    std::string DeviceIP;         // as typed in the start window (checked there)
    std::string SocketPort;       // as typed (checked there)
    std::int32_t NetHandle = -1;  // -1 after a failed open
    // Open(), LinkType() (3), FirmwareVersion, GuiVersion, ModelName, CodeSpaceLines.
    commLink::LinkState state;
    // Runs whenever the link is marked lost (MarkLost), before its message is shown (the main window
    // shows its values as unread).
    std::function<void()> OnLinkLost;
    // Runs when a lost link was taken back, with what the device answered to the identity check (the
    // main window shows it as its load does).
    std::function<void(const PeerIdentity&)> OnTakenBack;

    // One exchange: the command (control characters removed, at most 64 characters) in a zero-filled
    // 65-byte buffer, the reply up to its zero byte without the CR and LF at its ends, then a 5 ms
    // pause. An empty reply shows "Comm Error! No resposne to command: " + the command + ".", once per
    // lost link: no more until the command that went unanswered is answered again or the main
    // window's poll has a whole round answered (LinkState::PollTickAnswered). A link the library
    // reports failed is closed and marked unusable and lost (PortLost), and the loss said once, naming
    // the link (ReportLinkLost); nothing goes out on it until it is taken back (Link's probe, a user's
    // new start, the start window's connect). A command on a lost link sends nothing and says the loss
    // where it has not been said.
    // A command too long for the buffer is not sent and shows why. The caller goes on with the reply,
    // empty after a failure.
    // `report` false: a failure is not said here; the caller says it with ReportUnanswered once it has
    // shown what the failure leaves unread.
    void SendReceive(const std::string& command, std::string& reply, bool report = true);
    void ReportUnanswered(const std::string& command);
    // The lost link's one message: "Comm Error! The link to " + DeviceIP:SocketPort + " was lost.", on a
    // link a failure closed whose loss has not been said (LinkState::ReportLost).
    void ReportLinkLost();
    // The same as a console exchange: -1 when the reply was empty (already reported), else 0.
    int Exchange(const std::string& command, std::string& reply);
    // The handle a child window is given: this link's state, Exchange, and the probe of its poll ticks:
    // a link a failure closed is taken back quietly, at most once a second (TakeBack).
    commLink::ConsoleLink Link();
    // A link a failure closed, connected again to the same address and port without a message and at
    // most once a second (LinkState::ReopenFailedPort), the connect waiting at most kReconnectWaitMs, and
    // the peer checked as at the start (CheckPeer); a peer that is not the device is closed again. True
    // when the link is usable.
    bool TakeBack();

    // NetHandle becomes the library's handle for SocketPort and DeviceIP; false when the open failed.
    // A new open also forgets an earlier lost link.
    bool OpenLink();
    void CloseLink();
    // The link was lost: closed, unusable, and nothing goes out on it until a new open.
    bool LinkLost() const;
    // Marks the link lost (closed, unusable, OnLinkLost) without a message of its own; `reported`: the
    // failure has been said another way.
    void MarkLost(bool reported);
    // Where the link goes: DeviceIP and SocketPort ("192.168.1.50:5001").
    std::string Where() const { return DeviceIP + ":" + SocketPort; }

  private:
    void Report(const std::string& text);
    // The library's exchange of `text` (already checked): its result, the reply, the 5 ms pause.
    std::int32_t exchange(const std::string& text, std::string& reply);
    bool connect(int waitMs);
    // The socket connected again and the device found there, quietly (LinkState::ReopenOwnPort).
    bool reconnect();
    bool messageOpen_ = false;
};

}  // namespace Netbridge
