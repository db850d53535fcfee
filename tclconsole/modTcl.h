// The device link of the ZRN-TC-L console: the main window's link and exchange, and the child windows'
// exchange on the link state they are handed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"

namespace modTcl {

constexpr const char* kModelTag = "TCQ";
constexpr const char* kProductId = "Torqwell-TC";  // the device's "ID" reply
constexpr const char* kGuiVersion = "343";

// The link a main window owns: the link state it hands its child windows, and what one exchange
// leaves for the next.
struct MainLink {
    commLink::LinkState state;
    bool exchangeUnderWay = false;  // an exchange, its message box included, is under way
};

// A line the device sends on its own with auto-response on: "$", its two-digit address, then "P" and
// the position where a motion ended, or "STOP".
bool IsAutoResponseLine(const std::string& line);

// The replies beginning with "$" a poll reads past for one query, asking it again. The device reports
// each motion's end once, so more in a row is a device that answers the query so for good: the query
// counts as refused for that round, and the poll goes on.
constexpr int kAutoResponseLinesMax = 3;

// The main window's exchange: one frame to DeviceAddress, also while the link is marked unusable, and
// the reply line. With auto-response on, an auto-response line in front of the reply is dropped, other
// lines holding "$" are filtered, and a silent device gets the command once more. A silent device marks the
// link unusable, `showFailure` shows it in the window, and the reply is "0". A failure of the serial control
// closes the port (LosePort) and gives "0"; nothing is written to a port that failed until the poll has
// opened it again.
std::string SendReceive(MainLink& link, const std::string& command, bool autoResponseOn,
                        const std::function<void()>& showFailure);

// A query of the main window's poll, as SendReceive but for a silent device: it fails this query
// (false, "0") and marks the link unusable without showing it or delaying the next probe, so the poll
// identifies the device again at once before it goes on; the poll decides when the link is lost. A
// failed port is as in SendReceive.
bool PollQuery(MainLink& link, const std::string& command, bool autoResponseOn, std::string& reply,
               const std::function<void()>& showFailure);

// The exchange of the child windows (setup, variables, program threads) on the link they are handed:
// nothing while the link is unusable (""), the waits given, a silent device or an empty reply marks the
// link unusable and says so in a message box ("0"); a reply of a command beginning "SA" may be empty. A
// failure of the serial control closes the port (PortFailed) and gives "". A failed exchange starts the
// polls' probing (LinkState::PollFailed). `retryUnlinked`: a polling window sends also while the link is
// marked unusable, when a probe is due (LinkState::ProbeDue), quietly after the loss's one message, and
// an answer marks it usable again.
std::string ChildSendReceive(commLink::LinkState& link, const std::string& command,
                             const std::vector<linkFrame::CommandWait>& waits, bool retryUnlinked = false);

// The next exchange first drains the line (linkFrame::DrainLine, as after every time-out): replies to
// frames the device answers late are never taken for later commands'.
void SettleBeforeNextFrame(MainLink& link);

// A run-time failure of the main window's port (LinkState::PortFailed); a port opened again starts with an
// empty input.
void LosePort(MainLink& link, const std::string& description);

// Opens the port of SerialPort when the link is usable, serial and the port closed; one attempt, a
// failure of the control reaches the caller.
void OpenPort(commLink::LinkState& link);

}  // namespace modTcl
