// Every frame that reaches a transport and every reply it sends, with a time stamp.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct LoggedFrame {
    enum class Direction { In, Out };
    std::int64_t timeMs = 0;
    std::string channel;  // "COM1", "USB0", ... (the transport's name)
    Direction direction = Direction::In;
    std::string bytes;  // as on the wire: a serial frame with its "@", address and CR; a USB block's text
    int baud = 0;       // serial frames: the rate they came at; 0 for USB
    std::int64_t timeUs = -1;  // the same moment to the microsecond where the transport knows it; -1: not
};

class FrameLog {
  public:
    void add(LoggedFrame frame);
    // A frame and its reply: they reach the sink in one call.
    void add(LoggedFrame first, LoggedFrame second);
    std::vector<LoggedFrame> entries() const;
    void clear();

    // The frames received, as on the wire, in order ("@01PX\r" on serial, "PX" on USB).
    std::vector<std::string> framesIn() const;
    // The commands received, without "@", address and CR ("PX").
    std::vector<std::string> commandsIn() const;
    // The replies sent, as on the wire ("#01OK\r", "1000\r").
    std::vector<std::string> repliesOut() const;

    // One line per frame: seconds (to the microsecond where the frame's stamp has it, else to the
    // millisecond), channel, "<" in or ">" out, the bytes with control characters as <CR>,
    // <LF> or <xx>. Every added frame is also passed to the sink (zrnsim writes its log file that way);
    // frames added together go as one text, their lines joined by LF. The sink is called with the log
    // held: it must not call the log back.
    static std::string formatLine(const LoggedFrame& frame);
    static void appendLine(std::string& out, const LoggedFrame& frame);  // formatLine() added to `out`
    void setSink(std::function<void(const std::string& line)> sink);
    // Off: frames only go to the sink, so a simulator that runs for days does not grow without end.
    void setKeepEntries(bool keep);
    // Added frames go somewhere (they are kept, or there is a sink).
    bool wanted() const;

  private:
    void addFrames(LoggedFrame* frames, std::size_t count);

    mutable std::mutex mutex_;
    bool keep_ = true;
    std::vector<LoggedFrame> entries_;
    std::function<void(const std::string&)> sink_;
    std::string text_;  // the sink's text (its room kept for the next frames)
};

// The command text of a received frame: a serial frame loses "@", its address and the trailing CR.
std::string commandOfFrame(const std::string& bytes);

}  // namespace sim
