// The USB link of the ZRN-GB console: the block exchange on the chosen device's handle, the exchange
// with failure handling of the windows with a link flag, and the link the main window owns and hands
// its windows.
#pragma once

#include <string>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkState.h"
#include "common/link/UsbDevices.h"

namespace modVeltrunic {

constexpr const char* kModelTag = "GBQ";
constexpr const char* kIdentity = "ZRN-GB-A-USB  ";  // the "ID" reply of this model, two spaces included
// The device choice's waits for each reply.
constexpr int kUsbTimeoutMs = usbDevices::kUsualWaitMs;

// The link state before a device is chosen: USB, handle 1, the model and its code space.
commLink::LinkState NewLinkState();

// One block exchange on state.UsbHandle. 1: an exchange was made and reply holds the device's reply
// (empty when the device sent nothing); -1: the command is longer than 64 characters, nothing was sent
// and reply is unchanged; -2: the library call failed (the device gone, the time-out: the handle is
// then closed as by LinkState::PortLost) or the link was lost before, reply is empty. Control characters are
// taken out of the command before it is sent.
int UsbSendReceive(commLink::LinkState& state, const std::string& command, std::string& reply);

// A device choice opened the device: the link is usable again and its next loss is reported.
void Connected(commLink::LinkState& state);

// Opens the device chosen at start-up again (after a loader job); true when it opened. A failed open
// marks the link lost.
bool ReopenDevice(commLink::LinkState& state);
// Takes back a link that a failed exchange closed, quietly: the chosen device opened again by its
// index and asked "ID"; true when it answers `identity` (the link is then usable). Anything else
// leaves it closed and lost. The caller keeps it to once a second (LinkState::ProbeDue).
bool Reidentify(commLink::LinkState& state, const std::string& identity);

// The link of one run of the console, owned by the main window: the chosen device's state and whether
// an exchange of a window with a link flag, its message included, is under way (timer ticks of every
// window return at once meanwhile). The handles it gives point into it.
class UsbLink {
  public:
    commLink::LinkState state = NewLinkState();

    // The variables and thread windows: UsbSendReceive directly (its result unused, no message).
    commLink::ConsoleLink Direct();
    // A window with a link flag (the main window's LinkOpen, the editor's and the setup window's
    // ComStatus), to be used through SendReceive below. Its exchange returns 1 and the reply; 0 with
    // nothing sent while another such exchange is under way; -2 when the exchange failed (command too
    // long, library failure, an empty reply to a command that does not begin with "SA") or the link
    // was lost before: the handle is closed and "Communication Error!" shown (before the close when
    // messageFirst), once per lost link across all windows.
    commLink::ConsoleLink Checked(bool messageFirst);

    bool ExchangeUnderWay() const { return exchangeUnderWay_; }

  private:
    int CheckedExchange(const std::string& command, std::string& reply, bool messageFirst);
    bool exchangeUnderWay_ = false;
};

// The exchange of a window with a link flag on a Checked link. While the flag is clear nothing is
// sent and the reply is empty; a failed exchange clears the flag and the reply is empty.
std::string SendReceive(const commLink::ConsoleLink& link, bool& linkFlag, const std::string& command);

}  // namespace modVeltrunic
