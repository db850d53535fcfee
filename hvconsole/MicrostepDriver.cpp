/*
 * Runs transfers between the controller and its microstep driver over the console link. SwitchOff
 * clears the modes that block the driver and returns their earlier state, which the caller keeps
 * for Confirmed and Restore. Confirmed turns the outcome of RunTransfer into a yes or no and
 * restores that state after a refused or unconfirmed transfer. After a success the modes stay off
 * until the caller restores them.
 */
#include "MicrostepDriver.h"

#include "common/core/Numbers.h"
#include "common/link/SetupLink.h"
#include "platform/Sleep.h"
#include "platform/Ui.h"

namespace microstepDriver {

const char kDriverError[] =
    "Microstep driver communication error! Make sure to disable Posicheck, DIO control and Joystick "
    "control.";

namespace {

constexpr int kTransferMs = 2000;

// Queries a setting (false after a failed exchange): 0 or 1, else nothing; when it is on and
// switchOff is given, switches it off.
bool queryOn(const commLink::ConsoleLink& link, const std::string& name, bool switchOff,
             std::optional<bool>& on) {
    std::string reply;
    if (!setupLink::Exchange(link, name, reply))
        return false;
    on = numbers::replyState(reply);
    // A reply that is neither 0 nor 1 still counts as success and leaves `on` empty. After a
    // switch-off `on` stays true, which is how the caller knows to put the setting back.
    return !(on == true && switchOff && !setupLink::Write(link, name + "=0"));
}

}  // namespace

std::optional<Remembered> SwitchOff(const commLink::ConsoleLink& link) {
    std::optional<bool> eo, sl, edio;
    if (!queryOn(link, "EO", false, eo) || !queryOn(link, "SL", true, sl) || !queryOn(link, "EDIO", true, edio))
        return std::nullopt;
    // Comparing with true turns an unreadable SL or EDIO into false, so Restore never switches on
    // something that was not seen on.
    return Remembered{eo, sl == true, edio == true};
}

bool Restore(const commLink::ConsoleLink& link, const Remembered& state) {
    if (state.slOn && !setupLink::Write(link, "SL=1"))
        return false;
    if (state.edioOn && !setupLink::Write(link, "EDIO=1"))
        return false;
    // This tests whether EO is known, not whether it is off: a known 0 sends EO=0, an empty state
    // sends nothing and succeeds.
    return !state.eoOn || setupLink::Write(link, *state.eoOn ? "EO=1" : "EO=0");
}

bool PlainWait() {
    platform::Sleep(kTransferMs);
    return true;
}

Transfer RunTransfer(const commLink::ConsoleLink& link, const std::string& start, const std::string& check,
                     const Wait& wait) {
    // A failed exchange leaves the link unusable; a reply that is no acknowledgement has been named.
    if (!setupLink::Write(link, start))
        return link.link().Open() ? Transfer::Refused : Transfer::LinkFailed;
    // The transfer time is a minimum from the start command on, however the wait went.
    const long long started = platform::MonotonicMs();
    if (!wait())
        return Transfer::Cancelled;
    // A wait of 1500 ms leaves 500 ms to sleep; one of 2300 ms gives -300 and no sleep.
    const long long left = kTransferMs - (platform::MonotonicMs() - started);
    if (left > 0)
        platform::Sleep(static_cast<int>(left));
    std::string reply;
    if (!setupLink::Exchange(link, check, reply))
        return Transfer::LinkFailed;
    return numbers::isOne(reply) ? Transfer::Done : Transfer::DriverFailed;
}

bool Confirmed(const commLink::ConsoleLink& link, const std::string& start, const std::string& check,
               const Remembered& state, const Wait& wait) {
    switch (RunTransfer(link, start, check, wait)) {
        case Transfer::Done:
            return true;
        case Transfer::DriverFailed:
            platform::MsgBox(kDriverError);
            Restore(link, state);
            return false;
        case Transfer::Refused:
            Restore(link, state);
            return false;
        case Transfer::LinkFailed:
        // Restoring needs a working link, so a failed one is left alone. After a cancel nothing is
        // put back here either; EZSetup declares that its own wait does that.
        case Transfer::Cancelled:
            break;
    }
    return false;
}

std::vector<std::string> WriteCommands(const Settings& s) {
    return {"DRVMS=" + s.microstep, "DRVRC=" + s.runCurrent, "DRVIC=" + s.idleCurrent, "DRVIT=" + s.idleTime,
            "DRVCK=0"};
}

}  // namespace microstepDriver
