// The device link of the ZRN-TC-L console: its link state and the main window's exchange.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/link/LinkFrame.h"
#include "common/link/LinkState.h"

namespace modTcl {

// One set per process, shared by every window of the console.
extern commLink::LinkState state;
extern bool EditorOpen;                  // the program editor window is shown
extern bool Loading;                     // the main window's load is under way
extern std::string FirmwareVersionText;  // the "VER" reply without its first character

constexpr const char* kModelTag = "TCQ";
constexpr const char* kProductId = "Torqwell-TC";  // the device's "ID" reply

// A line the device sends on its own with auto-response on: "$", its two-digit address, then "P" and
// the position where a motion ended, or "STOP".
bool IsAutoResponseLine(const std::string& line);

// The main window's exchange: one frame to DeviceAddress, also while the link is marked unusable, and
// the reply line. With auto-response on, an auto-response line in front of the reply is dropped, other
// lines holding "$" are filtered, and a silent device gets the command once more. A silent device marks the link unusable, `showFailure` shows it in the window, and
// the reply is "0". A failure of the serial control closes the port (LosePort) and gives "0"; nothing
// is written to a port that failed until the poll has opened it again.
std::string SendReceive(const std::string& command, bool autoResponseOn,
                        const std::function<void()>& showFailure);

// The exchange of the child windows (setup, variables, program threads): nothing while the link is
// unusable (""), the waits given, a silent device or an empty reply marks the link unusable and says so
// in a message box ("0"); a reply of a command beginning "SA" may be empty. A failure of the serial
// control says so, marks the link unusable and gives "".
std::string ChildSendReceive(const std::string& command, const std::vector<linkFrame::CommandWait>& waits);

// The next exchange first reads and drops what the device still sends, until the line has been quiet
// for the empty-read limit (as after every time-out): replies to frames the device answers late are
// never taken for later commands'.
void SettleBeforeNextFrame();

// A run-time failure of the port: it is closed, the link marked unusable, and the lost link reported
// once ("Communication Error! " and the description) across every window of the console.
void LosePort(const std::string& description);

// True while an exchange, its message box included, is under way: a timer tick then returns at once.
bool ExchangeUnderWay();

// Opens the port of SerialPort when the link is usable, serial and the port closed; one attempt, a
// failure of the control reaches the caller.
void OpenPort();
void ClosePort();
void ConfigurePort();

}  // namespace modTcl
