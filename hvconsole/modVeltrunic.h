// The device link of the ZRN-HV console: its link state and its exchange over USB or RS-485.
#pragma once

#include <string>

#include "common/ConsoleLink.h"

namespace modVeltrunic {

// One set per process, shared by every window of the console.
extern commLink::LinkState state;
extern bool EditorOpen;  // the program editor window is shown
extern bool Loading;     // the main window's load is under way

constexpr const char* kModelTag = "HVQ";

// Sends one command on the open link and gives back the reply. Results: 1 a USB exchange, 0 a serial
// exchange (or nothing sent: serial link unusable, USB device closed by a failed exchange, another
// exchange under way), negative a failed exchange; a failure has marked the link unusable and shown its
// message before it returns.
int SendReceive(const std::string& command, std::string& reply);

// True while an exchange, its message boxes included, is under way.
bool ExchangeUnderWay();

// The port routines on this console's link state.
void OpenPort();
void ClosePort();
void ConfigurePort();

// The handle the console's windows are given: this link state, SendReceive and the port routines.
commLink::ConsoleLink Link();

}  // namespace modVeltrunic
