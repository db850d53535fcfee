#include "MicrostepDriver.h"

#include "hvconsole/SetupLink.h"
#include "hvconsole/SetupText.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace microstepDriver {

const char kDriverError[] =
    "Microstep driver communication error! Make sure to disable Posicheck, DIO control and Joystick "
    "control.";

namespace {

constexpr int kTransferMs = 2000;

// Queries a setting; when it is on and switchOff is given, switches it off.
std::optional<bool> queryOn(const std::string& name, bool switchOff, const Seen& seen) {
    std::string reply;
    if (!setupLink::Exchange(name, reply))
        return std::nullopt;
    const bool on = setupText::IsOne(reply);
    if (seen)
        seen(name, on);
    if (on && switchOff && !setupLink::Exchange(name + "=0"))
        return std::nullopt;
    return on;
}

}  // namespace

std::optional<Remembered> SwitchOff(const Seen& seen) {
    const auto eo = queryOn("EO", false, seen);
    if (!eo)
        return std::nullopt;
    const auto sl = queryOn("SL", true, seen);
    if (!sl)
        return std::nullopt;
    const auto edio = queryOn("EDIO", true, seen);
    if (!edio)
        return std::nullopt;
    return Remembered{*eo, *sl, *edio};
}

bool Restore(const Remembered& state) {
    if (state.slOn && !setupLink::Exchange("SL=1"))
        return false;
    if (state.edioOn && !setupLink::Exchange("EDIO=1"))
        return false;
    return setupLink::Exchange(state.eoOn ? "EO=1" : "EO=0");
}

bool PlainWait() {
    platform::Sleep(kTransferMs);
    return true;
}

Transfer RunTransfer(const std::string& start, const std::string& check, const Wait& wait) {
    if (!setupLink::Exchange(start))
        return Transfer::LinkFailed;
    if (!wait())
        return Transfer::Cancelled;
    std::string reply;
    if (!setupLink::Exchange(check, reply))
        return Transfer::LinkFailed;
    return setupText::IsOne(reply) ? Transfer::Done : Transfer::DriverFailed;
}

bool Confirmed(const std::string& start, const std::string& check, const Remembered& state,
               const Wait& wait) {
    switch (RunTransfer(start, check, wait)) {
        case Transfer::Done:
            return true;
        case Transfer::DriverFailed:
            platform::MsgBox(kDriverError);
            Restore(state);
            return false;
        case Transfer::LinkFailed:
        case Transfer::Cancelled:
            break;
    }
    return false;
}

std::optional<Settings> ReadSettings() {
    Settings s;
    for (auto [name, text] : {std::pair{"DRVMS", &s.microstep}, std::pair{"DRVRC", &s.runCurrent},
                              std::pair{"DRVIC", &s.idleCurrent}, std::pair{"DRVIT", &s.idleTime}}) {
        if (!setupLink::Exchange(name, *text))
            return std::nullopt;
    }
    return s;
}

bool WriteSettings(const Settings& s) {
    return setupLink::Exchange("DRVMS=" + s.microstep) && setupLink::Exchange("DRVRC=" + s.runCurrent) &&
           setupLink::Exchange("DRVIC=" + s.idleCurrent) && setupLink::Exchange("DRVIT=" + s.idleTime) &&
           setupLink::Exchange("DRVCK=0");
}

}  // namespace microstepDriver
