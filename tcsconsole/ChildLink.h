// The link fields of the ZRN-TC-S console's child windows, the set-up of their own serial port, and
// the exchange of the setup window and the program editor.
#pragma once

#include <cstdint>
#include <string>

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

// Nothing is sent while ComStatus is clear (empty result). Waits 200 ms after "STORE", "DN=..." and
// "Z...", then srWaitMs after a command holding "SR". A time-out shows "No Reply to Command: " and
// the command, an empty reply (except to "SA" commands) "No Response!"; both clear ComStatus and give
// "0". A failure of the control shows "Communication Error! " and its description and gives "".
std::string SendReceive(platform::SerialControl& port, LinkFields& fields, const std::string& command,
                        int srWaitMs, Outcome* outcome = nullptr);

}  // namespace tcsChild
