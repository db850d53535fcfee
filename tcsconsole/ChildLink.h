// The link fields of the ZRN-TC-S console's child windows, the set-up of their own serial port, and
// the exchange of the setup window and the program editor.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/link/ConsoleLink.h"
#include "common/link/LinkFrame.h"
#include "platform/SerialControl.h"

namespace tcsChild {

using LinkFields = commLink::ChildLinkFields;

// Opens the window's own port while ComPortStatus is set; a port that cannot be opened is reported
// ("Communication Error! " and the description) and the link marked unusable.
void OpenPort(platform::SerialControl& port, LinkFields& fields);
// The same without the message: false, the link marked unusable and `failure` its message.
bool TakeBackPort(platform::SerialControl& port, LinkFields& fields, std::string& failure);
// Closes it again (also when a failure on the way left it in any state).
void ClosePort(platform::SerialControl& port, const LinkFields& fields);

// The link of a shared window on the window's own port MSComm1: `link` is its state (filled by
// LinkAtLoad), its port routines OpenPort and ClosePort above, its exchange `exchange`. The window may
// be under construction: it is only used when the link is.
template <class Window>
commLink::ConsoleLink OwnPortLink(commLink::LinkState& link, Window* window,
                                  commLink::Exchange exchange = {}) {
    return commLink::MakeConsoleLink(
        link, std::move(exchange), [window] { OpenPort(window->MSComm1, *window); },
        [window] { ClosePort(window->MSComm1, *window); });
}
// The link state as the fields say at load: serial on the window's port at ComAddress, usable while
// the opener's port was open.
void LinkAtLoad(commLink::LinkState& link, platform::SerialControl& port, const LinkFields& fields);

enum class Outcome { Answered, Failed, NotSent };

// What differs between the child windows' exchanges.
struct ExchangeRules {
    std::vector<linkFrame::CommandWait> waits;  // none for the variables and threads windows
    bool needsLink = true;                      // false: sends whatever ComStatus says
    bool report = true;                         // false: a failure is not shown (a retry after one that was)
    // The window's own port as a link: a failed port is closed (LinkState::PortLost) and nothing is
    // written to it until LinkState::NewStartByUser or ReopenFailedPort has opened it.
    commLink::LinkState* ownPort = nullptr;
    // The link state the windows of the program share for the lost-link message: a failure is shown
    // only when it is the first of a loss (reportOnce, the polling windows: the loss ends when the
    // command that failed is answered, LinkState::CommandAnswered), or shown and counted as that report
    // (a click's own message), and then any answer lets the next loss be shown.
    commLink::LinkState* lossLink = nullptr;
    bool reportOnce = false;
};
// The setup window's and editor's: 200 ms after "STORE", "DN=..." and "Z...", 1000 ms more after "SR".
ExchangeRules StandardRules(commLink::LinkState* ownPort = nullptr, commLink::LinkState* lossLink = nullptr);

// What the opener hands a child window beside its link fields: the main window's link state (none: the
// window shows its failures on its own and knows no firmware). The program's windows share it for the
// lost-link message; the firmware version the main window read there gates the window's controls.
struct OpenerLink {
    commLink::LinkState* MainLink = nullptr;
    int MainFirmware() const { return MainLink ? MainLink->FirmwareVersion : 0; }
};

// Nothing is sent while the rules need the link and ComStatus is clear (empty result), nor to a port
// that failed. A time-out shows "No Reply to Command: " and the command, an empty reply (except to "SA"
// commands) "No Response!"; both clear ComStatus before the message and give "0". A failure of the
// control closes the port, clears ComStatus, shows "Communication Error! " and its description and
// gives "".
std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        const ExchangeRules& rules, Outcome* outcome = nullptr);

// The exchange of the polling windows (variables, program threads) on their own port: no waits, and a
// lost device reported once per loss on `lossLink`. A port that failed is opened again quietly, at most
// once a second (LinkState::ReopenFailedPort); while the opener's port was open, the window's port is
// then usable again (`ownPort` linked) and the device is asked whatever ComStatus said. Without
// `needsLink` the frame goes out also when the opener's port was not open.
std::string PollSendReceive(platform::SerialControl& port, LinkFields& fields, commLink::LinkState& ownPort,
                            commLink::LinkState& lossLink, const std::string& command, bool needsLink,
                            Outcome& outcome);

// The address box of a command line as the address a command goes to: read as a 16-bit whole
// number (halves to even), written back as digits, "0" put in front of a single character ("7" gives
// "07", "0" gives "00"). Throws std::invalid_argument or std::overflow_error with the description.
std::string CommandLineAddress(const std::string& box);

// Writes a command line's frame and waits as the command wants (200 ms after "STORE", "DN=..." and
// "Z...", then 1000 ms after "SR"). Throws platform::ControlError.
void WriteCommandLine(platform::SerialControl& port, const std::string& address, const std::string& command);

}  // namespace tcsChild
