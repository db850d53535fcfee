// The two device frames of the links: the serial frame ("@", address, command, CR; the reply read one
// character at a time up to CR) and the 64-byte USB block. What the consoles vary is a rule; what a
// failure means (a message, a status display, the link marked unusable) stays with the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/VeltrunicCom.h"

namespace platform {
class SerialControl;
}

namespace linkFrame {

enum class ReplyStatus {
    Answered,   // a reply came (it may be empty)
    Silent,     // the empty-read limit ran out before the reply ended
    Failed,     // the control or the library failed; failure says how
    TooLong,    // the command does not fit the USB block; nothing was sent
    Broadcast,  // a serial frame to address "00": nothing is read
};

struct Reply {
    ReplyStatus status = ReplyStatus::Silent;
    std::string text;       // the reply; on silence what came before it
    std::string failure;    // the control's description of a failure
    int libraryResult = 0;  // the USB library's result
    bool answered() const { return status == ReplyStatus::Answered; }
};

// A fixed wait after a command, before its reply is read: once when the command is one of `exactly`,
// begins with one of `startsWith` or holds one of `contains`.
struct CommandWait {
    int ms = 0;
    std::vector<std::string> exactly;
    std::vector<std::string> startsWith;
    std::vector<std::string> contains;
    bool appliesTo(const std::string& command) const;
};

// The waits of most windows: 200 ms after "STORE", "DN=..." and "Z...", then `srMs` more after a
// command that holds "SR".
std::vector<CommandWait> StandardWaits(int srMs);

// Sees the input a frame found waiting on the port (a late reply, a line the device sent on its own).
using DiscardHook = std::function<void(const std::string& bytes)>;

struct SerialRules {
    std::vector<CommandWait> waits;  // each that applies, in order
    int maxEmptyReads = 100;         // more empty reads than this in a row: silent
    int emptyReadPauseMs = 1;        // the pause after each empty read; it ends as a character waits
    bool stripPrefix = true;         // a reply beginning with "#" loses its first three characters
    bool endAtCr = true;             // false: read until the empty-read limit (the search's probe)
    std::size_t replyLength = 0;     // not 0: a CR ends the reply only after exactly this many characters
    bool readBroadcast = true;       // false: a frame to "00" reads nothing
    // Runs once the frame is written, before the waits and the reply: work that can be done while the
    // frame and its reply are on the line instead of after them (a window painting its progress).
    std::function<void()> whileOnLine;
    // Gets the input discarded before the frame, when there was any; empty: it is dropped.
    DiscardHook discarded;
    // The line's own flag that the device may still send late replies (to frames it left unanswered in
    // time, or queued while it was busy): when set, SerialExchange first drains the line (DrainLine); a
    // silent reply sets it. Callers set it too, after a reply not of its command's form or a
    // re-identification (Unsettle). None: the frame only discards what is waiting.
    bool* unsettled = nullptr;
};

// Sees each character as it arrives, before it is added to the reply; false stops reading (the reply
// then counts as answered).
using CharacterWatch = std::function<bool(char c, const std::string& soFar)>;

// "@" + address + command + CR, written in one piece, after the port's waiting input is discarded so
// that only this frame's reply is read next. Throws platform::ControlError.
void WriteFrame(platform::SerialControl& port, const std::string& address, const std::string& command,
                const DiscardHook& discarded = {});
// The waits that apply to the command.
void WaitAfter(const std::vector<CommandWait>& waits, const std::string& command);
// Reads one reply; the CR that ends it is dropped, and a reply of no fixed length loses the CR and LF
// at its ends. On a port whose wait ends at once, counting no pause, for a waiting byte, the reading
// begins with a wait: a read before it could only find nothing right after a frame.
Reply ReadReply(platform::SerialControl& port, const SerialRules& rules, const CharacterWatch& watch = {});
// Reads and drops what the device still sends until the line has been quiet for as long as a reply may
// take to start (the rules' empty-read limit), at most kMaxDrainBytes: a stalled device's backlog is
// thrown away, so no late reply is read as a later command's. Failed when the control fails.
constexpr std::size_t kMaxDrainBytes = 4096;
Reply DrainLine(platform::SerialControl& port, const SerialRules& rules);
// Drains the line before the next frame when the flag says so, and clears the flag (`drained` tells
// whether it did); false when the control failed (its description in `failure`).
bool SettleLine(platform::SerialControl& port, const SerialRules& rules, bool& unsettled, std::string& failure,
                bool* drained = nullptr);
// After the reply to a frame that went out on a drained line: a device that was busy sends what it
// still owes right behind that reply, so the line is drained once more. False when the control failed.
bool SettleAfterReply(platform::SerialControl& port, const SerialRules& rules, bool drainedBefore,
                      std::string& failure);
// Marks the line as carrying late replies, when the rules have its flag.
void Unsettle(const SerialRules& rules);
// Frame, waits and reply; with the rules' flag, the line settled first (and after the reply, when it
// was drained before the frame).
Reply SerialExchange(platform::SerialControl& port, const std::string& address, const std::string& command,
                     const SerialRules& rules, const CharacterWatch& watch = {});

constexpr std::size_t kUsbBlock = 64;

struct UsbRules {
    bool stripPrefix = true;
    std::size_t fixedReplyBytes = 0;  // zero bytes among the first n are part of the reply
};

// The command in a 64-byte block of zero bytes, exchanged for a 64-byte reply block whose text ends at
// its first zero byte, without CR and LF at its ends unless the reply has fixed bytes. A library
// result of 0 is Failed (the text is what the block holds).
Reply UsbExchange(platform::UsbHandleT handle, const std::string& command, const UsbRules& rules = {});

}  // namespace linkFrame
