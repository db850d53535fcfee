// The console's terminal window: the shared terminal with the ZRN-TC-L's rules: any 16-bit address
// ("123" stays "123"), the reply shown as it came ("#" and "$" lines kept), 500 ms after "GS...",
// the characters before a silence kept, and "Com Port Error" while the link is unusable.
#pragma once

#include <string>

#include "common/windows/TerminalForm.h"

class TerminalForm : public consoleWindows::TerminalForm {
  public:
    // Runs the load.
    explicit TerminalForm(commLink::ConsoleLink link, QWidget* parent = nullptr);

    static consoleWindows::TerminalSettings Settings();

    // The address box as the address a frame goes to: a whole number (halves to even) in 16 bits, at
    // least two digits ("1" gives "01", "123" stays "123"). Throws with the conversion's description.
    static std::string MakeAddress(const std::string& text) {
        return consoleWindows::TerminalForm::MakeAddress(text, Settings());
    }

    // The terminal's exchange on the link's serial control, to the link's DeviceAddress: nothing is
    // read after a frame to "00"; -1 when the device fell silent (`reply` holds what came before).
    // Throws platform::ControlError.
    static int Exchange(commLink::LinkState& link, const std::string& command, std::string& reply);
};
