// The link fields of the ZRN-TC-S console's child windows, the set-up of their own serial port, and
// the exchange of the setup window and the program editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/LinkFrame.h"
#include "platform/SerialControl.h"

namespace tcsChild {

struct LinkFields {
    bool ComStatus = false;      // the device answers; a failed exchange clears it
    bool ComPortStatus = false;  // the opener's port was open: the window opens its own
    std::int16_t ComPortNumber = 1;
    std::string ComAddress = "01";
    std::string Baudrate = "9600";
};

// Opens the window's own port while ComPortStatus is set; a port that cannot be opened is reported
// ("Communication Error! " and the description) and the link marked unusable.
void OpenPort(platform::SerialControl& port, LinkFields& fields);
// Closes it again (also when a failure on the way left it in any state).
void ClosePort(platform::SerialControl& port, const LinkFields& fields);

enum class Outcome { Answered, Failed, NotSent };

// What differs between the child windows' exchanges.
struct ExchangeRules {
    std::vector<linkFrame::CommandWait> waits;  // none for the variables and threads windows
    bool needsLink = true;                      // false: sends whatever ComStatus says
    bool report = true;                         // false: a failure is not shown (a retry after one that was)
};
// The setup window's and editor's: 200 ms after "STORE", "DN=..." and "Z...", 1000 ms more after "SR".
ExchangeRules StandardRules();

// Nothing is sent while the rules need the link and ComStatus is clear (empty result). A time-out
// shows "No Reply to Command: " and the command, an empty reply (except to "SA" commands) "No
// Response!"; both clear ComStatus before the message and give "0". A failure of the control shows
// "Communication Error! " and its description and gives "".
std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        const ExchangeRules& rules, Outcome* outcome = nullptr);

// The address box of a command line as the address a command goes to: read as a 16-bit whole
// number (halves to even), written back as digits, "0" put in front of a single character ("7" gives
// "07", "0" gives "00"). Throws std::invalid_argument or std::overflow_error with the description.
std::string CommandLineAddress(const std::string& box);

// Writes a command line's frame and waits as the command wants (200 ms after "STORE", "DN=..." and
// "Z...", then 1000 ms after "SR"). Throws platform::ControlError.
void WriteCommandLine(platform::SerialControl& port, const std::string& address, const std::string& command);

}  // namespace tcsChild
