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
    // Frames that belong together (a frame and its reply): they reach the sink in one call.
    void add(std::vector<LoggedFrame> frames);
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
    // frames added together go as one text, their lines joined by LF.
    static std::string formatLine(const LoggedFrame& frame);
    void setSink(std::function<void(const std::string& line)> sink);
    // Off: frames only go to the sink, so a simulator that runs for days does not grow without end.
    void setKeepEntries(bool keep);

  private:
    mutable std::mutex mutex_;
    bool keep_ = true;
    std::vector<LoggedFrame> entries_;
    std::function<void(const std::string&)> sink_;
};

// The command text of a received frame: a serial frame loses "@", its address and the trailing CR.
std::string commandOfFrame(const std::string& bytes);

}  // namespace sim
