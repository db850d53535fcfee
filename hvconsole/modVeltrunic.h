// The device link of the ZRN-HV console: its link state and its exchange over USB or RS-485.
#pragma once

#include <string>

#include "common/link/ConsoleLink.h"

namespace modVeltrunic {

// One set per process, shared by every window of the console.
extern commLink::LinkState state;
extern bool Loading;     // the main window's load is under way

constexpr const char* kModelTag = "HVQ";

// Sends one command on the open link and gives back the reply. Results: 1 a USB exchange, 0 a serial
// exchange (or nothing sent: serial link unusable, USB device closed by a failed exchange, another
// exchange under way), negative a failed exchange; a failure has marked the link unusable and shown its
// message before it returns.
int SendReceive(const std::string& command, std::string& reply);

// Takes a serial link back that failed after the main window's load: the port that failed is opened
// again and the device asked for its name ("DN" holding the model tag), quietly and at most once a
// second. True when the link is usable. Every exchange on an unusable link tries it first.
bool Reidentify();
// A link that failed outside an exchange (taken back after a loader job): the port closed, the link
// marked unusable and taken back like a failed exchange's; `message` shown unless `reported` (the
// user has been told already).
void LinkLostAtRunTime(const std::string& message, bool reported);
// The main window closed: a lost link is no longer taken back.
void ForgetLostLink();

// True while an exchange, its message boxes included, is under way.
bool ExchangeUnderWay();

// The port routines on this console's link state.
void OpenPort();
void ClosePort();
void ConfigurePort();

// The handle the console's windows are given: this link state, SendReceive and the port routines.
commLink::ConsoleLink Link();

}  // namespace modVeltrunic
