// The motion buttons that several consoles share. Each hands its fixed command to the console's own
// routines, so every console keeps its own move profile, exchange and failure messages.
#pragma once

#include <functional>
#include <string>

namespace motionButtons {

// What a console lends the shared handlers.
struct ConsoleLink {
    // Writes the console's move profile, then the command; reports a failure the console's way.
    std::function<void(const std::string&)> SendMotionCommand;
    // Sends the command alone, at once; reports a failure the console's way.
    std::function<void(const std::string&)> SendCommand;
    // The console's link flag.
    std::function<bool()> LinkOpen;
};

enum class Direction { Plus, Minus };

void Jog_Click(const ConsoleLink& link, Direction d);        // "J+", "J-"
void Home_Click(const ConsoleLink& link, Direction d);       // "H+", "H-"
void IndexHome_Click(const ConsoleLink& link, Direction d);  // "ZH+", "ZH-": home, then the index pulse
void Index_Click(const ConsoleLink& link, Direction d);      // "Z+", "Z-": to the next index pulse
// Only while the link is usable.
void LimitHome_Click(const ConsoleLink& link, Direction d);     // "L+", "L-": home on a limit switch
void HomeViaLimit_Click(const ConsoleLink& link, Direction d);  // "HL+", "HL-": home, via a limit switch
// Stops go out at once, without the move profile in front of them: a profile box that holds no
// number must never keep a stop from reaching the device.
void Stop_Click(const ConsoleLink& link);   // "STOP": decelerate to a stop
void Abort_Click(const ConsoleLink& link);  // "ABORT": stop at once

// The About button: the console's about message, only while its link is usable.
void About_Click(const std::function<bool()>& linkOpen, const std::function<void()>& showAboutInfo);

}  // namespace motionButtons
