// The terminal of the ZRN-NW console: the shared terminal on the Ethernet link, without addresses; the
// box beside the command line shows the device's own IP address.
#pragma once

#include <string>

#include "common/windows/TerminalForm.h"

class TerminalForm : public consoleWindows::TerminalForm {
    Q_OBJECT
  public:
    // deviceIp: what the device answered to "IP" when the main window loaded.
    TerminalForm(commLink::ConsoleLink link, const std::string& deviceIp, QWidget* parent = nullptr);
};
