// The console's variables window: the shared one with V0 to V99 ("V 0" ...) on a 1 ms poll, an
// auto-response line ("$...") asked for again (modTcl::kAutoResponseLinesMax in a row at most), and an
// address box for the command line, whose replies are read and dropped.
#pragma once

#include <string>

#include "common/windows/VariableForm.h"

class VariableForm : public consoleWindows::VariableForm {
  public:
    // Runs the load.
    explicit VariableForm(commLink::ConsoleLink link, QWidget* parent = nullptr);

    // The poll's exchange on `link`: no waits; "" while the link is unusable; a silence or an empty reply
    // says so and marks the link unusable ("0").
    static std::string SendReceive(commLink::LinkState& link, const std::string& command);

    // A command of the command line to the address of the box (the terminal's address rule), 200 ms
    // after "STORE", "DN=...", "Z..." and 1000 ms after "...SR...". The reply is read and dropped and a
    // silence is not reported; the link's state is neither read nor changed. Throws on a bad address or
    // a failure of the serial control.
    static void SendCommandLine(commLink::LinkState& link, const std::string& addressText,
                                const std::string& command);
};
