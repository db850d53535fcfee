// Faults a simulated device can be told to show, per command.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sim {

enum class FaultKind {
    Silence,        // no reply at all; the command is not carried out
    EmptyReply,     // an empty reply (serial: a bare CR; USB: a block of zeros); the command is carried out
    ErrorReply,     // a "?" reply (the fault's text, by default "?" + the command); not carried out
    Garbage,        // a reply of garbage bytes (the fault's text, if given); carried out
    AutoLine,       // an auto-response line ("$", the address, "STOP"; the fault's text, if given) in place
                    // of the reply; carried out
    TrailingLf,     // the reply followed by LF (serial) ; carried out
    Delay,          // the reply after delayMs; carried out
    Vanish,         // the port (or USB device) disappears instead of answering
    UsbOpenFail,    // a USB open of the device fails (matched against opens, not commands)
    UsbEmptyReply,  // like EmptyReply, on USB only
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    std::string command = "*";  // exact command text, a prefix ending in "*", or "*" for every command
    int times = 0;              // 0: always; n > 0: the next n matching commands (or opens), then gone
    int delayMs = 0;            // Delay
    std::string text;           // ErrorReply and Garbage: the reply text to send instead of the default

    bool matches(const std::string& cmd) const;
};

// Parses "kind[:command[:times]]" where kind is silence, empty, error, garbage, auto-line, lf, delay=MS,
// vanish, usb-open-fail or usb-empty ("delay=300:VER", "silence:PX:1", "usb-open-fail::1"). Throws
// std::invalid_argument on a malformed text.
Fault parseFault(const std::string& text);

class FaultSet {
  public:
    void add(Fault fault);
    void clear();
    bool empty() const;
    // The faults that apply to this command (or, for UsbOpenFail, to an open: pass the command "").
    // A fault with a count loses one use per match and is dropped at zero.
    std::vector<Fault> take(const std::string& command, bool usb);
    bool takeOpenFailure();

  private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace sim
