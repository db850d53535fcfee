// The device link of the ZRN-TC-L console: its link state and the main window's exchange.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/LinkFrame.h"
#include "common/LinkState.h"

namespace modTcl {

// One set per process, shared by every window of the console.
extern commLink::LinkState state;
extern bool EditorOpen;                  // the program editor window is shown
extern bool Loading;                     // the main window's load is under way
extern std::string FirmwareVersionText;  // the "VER" reply without its first character

constexpr const char* kModelTag = "TCQ";
constexpr const char* kProductId = "Torqwell-TC";  // the device's "ID" reply

// The main window's exchange: one frame to DeviceAddress, also while the link is marked unusable, and
// the reply line. With auto-response on, lines holding "$" are filtered and a silent device gets the
// command once more. A silent device marks the link unusable, `showFailure` shows it in the window, and
// the reply is "0". A failure of the serial control shows "Communication Error! " with its description,
// marks the link unusable and gives "0".
std::string SendReceive(const std::string& command, bool autoResponseOn,
                        const std::function<void()>& showFailure);

// The exchange of the child windows (setup, variables, program threads): nothing while the link is
// unusable (""), the waits given, a silent device or an empty reply marks the link unusable and says so
// in a message box ("0"); a reply of a command beginning "SA" may be empty. A failure of the serial
// control says so, marks the link unusable and gives "".
std::string ChildSendReceive(const std::string& command, const std::vector<linkFrame::CommandWait>& waits);

// True while an exchange, its message box included, is under way: a timer tick then returns at once.
bool ExchangeUnderWay();

// Opens the port of SerialPort when the link is usable, serial and the port closed; one attempt, a
// failure of the control reaches the caller.
void OpenPort();
void ClosePort();
void ConfigurePort();

}  // namespace modTcl
