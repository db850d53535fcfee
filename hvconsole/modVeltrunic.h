// The device link of the ZRN-HV console: the link `main` owns and hands on, and its exchange over USB
// or RS-485.
#pragma once

#include <optional>
#include <string>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkFrame.h"
#include "common/link/UsbDevices.h"

namespace modVeltrunic {

constexpr const char* kModelTag = "HVQ";


// The link the console's start window, device choice and main window share: the link state the
// windows are handed and what one exchange leaves for the next.
struct MainLink {
    commLink::LinkState state;
    bool Loading = false;           // the main window's load is under way
    bool exchangeUnderWay = false;  // an exchange, its message boxes included, is under way
    // A link that was usable after the main window's load and then failed: the poll ticks try to take
    // it back.
    bool relinkPending = false;
    // The last SendReceive sent nothing: the link was lost and could not be taken back.
    bool nothingSent = false;
    // The serial frame's rules, made once: the usual waits (1000 ms after "SR"), nothing read after a
    // frame to every device, and the line's own flag, so a stalled device's backlog is drained first.
    const linkFrame::SerialRules serialRules;
    // One exchange on the transport the link was opened on (SetLinkType); serial until then.
    int (*exchange)(MainLink& link, const std::string& command, std::string& reply);

    MainLink();
    MainLink(const MainLink&) = delete;  // the windows' handles point into it
    MainLink& operator=(const MainLink&) = delete;
};

// The link opens as `linkType` (commLink::kLinkUsb or kLinkSerial): the state's type and transport
// set and the link's exchange chosen.
void SetLinkType(MainLink& link, int linkType);

// Sends one command on the open link and gives back the reply. Results: 1 a USB exchange, 0 a serial
// exchange (or nothing sent: link unusable and not taken back, another exchange under way), negative a
// failed exchange; a failure has marked the link unusable and shown its message before it returns.
int SendReceive(MainLink& link, const std::string& command, std::string& reply);

// The link taken back after a loader job (LinkState::TakeBackFromLoader). A port or device that cannot
// be opened is a lost link, taken back later like a failed exchange's: false, and `failure` holds its
// message for the job runner to say once.
bool TakeBackAfterLoader(MainLink& link, std::string& failure);
// The main window closed: a lost link is no longer taken back.
void ForgetLostLink(MainLink& link);

// The handle the console's windows are given: the link's state, SendReceive, the port routines, and the
// probe of their poll ticks (ConsoleLink::ProbeForTick). The probe takes back a link that failed after
// the main window's load: the serial port that failed, or the USB device the device choice opened (the
// same index and product string), is opened again and the device asked for its name ("DN" holding the
// model tag), quietly and at most once a second; a USB probe leaves the library's short waits for the
// rest of the tick. Every exchange on an unusable link tries it first, with the usual waits.
commLink::ConsoleLink Link(MainLink& link);

}  // namespace modVeltrunic
