// The controller's copy of its microstep driver's settings and the transfers between the two.
// The driver is reached only while the position check (SL) and the move-table mode (EDIO) are
// off; a transfer switches them off and puts them back, with the driver enable (EO) as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/link/ConsoleLink.h"

namespace microstepDriver {

extern const char kDriverError[];  // the message of a transfer the driver did not confirm

// What the transfer switched off, and the enable state to put back: none when its reply was not 0 or
// 1, so nothing is decided from it.
struct Remembered {
    std::optional<bool> eoOn;
    bool slOn = false;
    bool edioOn = false;
};

// Queries EO, SL and EDIO and switches SL and EDIO off when they answer 1; nullopt after a failed
// exchange.
std::optional<Remembered> SwitchOff(const commLink::ConsoleLink& link);
// SL=1 and EDIO=1 where they were on, then EO as it was (nothing when it was not read); false after a
// failed exchange.
bool Restore(const commLink::ConsoleLink& link, const Remembered& state);

// How the console gives the controller the transfer's time: false when the user cancelled.
using Wait = std::function<bool()>;
bool PlainWait();  // the 2000 ms, blocking

enum class Transfer { Done, DriverFailed, Refused, LinkFailed, Cancelled };
// "RR" then "R2", or "RW" then "R4": starts the transfer, waits the time it takes (at least 2000 ms
// after the start command, whatever `wait` did) and asks whether the driver confirmed it (the check
// answers 1). A start the controller does not acknowledge is Refused (and named); nothing is waited.
Transfer RunTransfer(const commLink::ConsoleLink& link, const std::string& start, const std::string& check,
                     const Wait& wait = PlainWait);
// Runs a transfer; one the driver does not confirm is reported, and what was switched off for it
// is put back, as after a refused start. True when the driver confirmed it.
bool Confirmed(const commLink::ConsoleLink& link, const std::string& start, const std::string& check,
               const Remembered& state, const Wait& wait = PlainWait);

// The driver's four settings as list texts.
struct Settings {
    std::string microstep;    // DRVMS
    std::string runCurrent;   // DRVRC
    std::string idleCurrent;  // DRVIC
    std::string idleTime;     // DRVIT
};
// The four writes, then DRVCK=0.
std::vector<std::string> WriteCommands(const Settings& settings);

}  // namespace microstepDriver
