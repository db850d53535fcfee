// The console's terminal window: the shared terminal with the ZRN-HV's address rule.
#pragma once

#include <string>

#include "common/windows/TerminalForm.h"

class TerminalForm : public consoleWindows::TerminalForm {
  public:
    explicit TerminalForm(commLink::ConsoleLink link, QWidget* parent = nullptr)
        : consoleWindows::TerminalForm(std::move(link), Settings(), parent) {}

    static consoleWindows::TerminalSettings Settings() { return {}; }

    // The address box as the two-digit address a command goes to ("7" gives "07"). Throws with the
    // failure's description unless the box holds a whole number from 0 to 99.
    static std::string MakeAddress(const std::string& text) {
        return consoleWindows::TerminalForm::MakeAddress(text, Settings());
    }
};
