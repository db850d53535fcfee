// A scripted serial device on a line paced at its baud rate, in simulated time: each byte of a frame
// and of a reply takes its wire time (ten bits), the device answers its frames in turn, and a stall
// holds one reply back while the frames sent meanwhile queue behind it, as a real UART queue does;
// their replies then follow back to back. Time moves only with the program's waits (platform::Sleep
// and the port's waits for input), so a run is the same on a loaded machine.
//
//     testsupport::PacedScriptLine line(9600, {{"PX", "1234"}, {"DN", "TCQ01"}});
//     line.stall("PX", 1500);   // the next PX is answered 1.5 s late
//     // ... the console opens COM1 and polls; line.framesOf("PX", fromMs, toMs) counts its PX frames
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PacedScriptLine {
  public:
    // `replies`: the reply text of each command word (the frame's text after the address); a command
    // with no entry gets "?" and the command.
    PacedScriptLine(int baud, std::map<std::string, std::string> replies);
    ~PacedScriptLine();
    PacedScriptLine(const PacedScriptLine&) = delete;
    PacedScriptLine& operator=(const PacedScriptLine&) = delete;

    // The next `times` frames of the command are answered `ms` late; the device answers nothing else
    // meanwhile.
    void stall(const std::string& command, int ms, int times = 1);
    // The next `times` frames of the command get no reply.
    void silence(const std::string& command, int times = 1);
    // The next `times` frames of the command get this reply instead.
    void replyOnce(const std::string& command, const std::string& reply, int times = 1);
    void setReply(const std::string& command, const std::string& reply) { replies_[command] = reply; }

    double nowMs() const { return static_cast<double>(nowUs_) / 1000.0; }
    // Frames of the command whose last byte came between the two times.
    std::size_t framesOf(const std::string& command, double fromMs, double toMs) const;
    // The same as frames a second.
    double rate(const std::string& command, double fromMs, double toMs) const;
    // Runs `tick` until the line's time has reached `ms`, at most `maxTicks` times; after a tick that
    // sent nothing, 1 ms goes by (a wait, as platform::MonotonicMs counts them).
    void tickUntil(double ms, const std::function<void()>& tick, int maxTicks = 100000);

    // The stall run: `tick` polls for 3 s, then one frame of `command` is answered 1.5 s late and the
    // poll goes on to 12 s. The command's rate before (1 to 3 s) and long after the stall (8 to 12 s).
    struct Rates {
        double before = 0;
        double after = 0;
    };
    Rates stallRun(const std::string& command, const std::function<void()>& tick);
    std::size_t frames() const { return log_.size(); }

  private:
    class Port;
    struct Frame {
        std::int64_t atUs;
        std::string command;
    };
    void receive(const std::string& bytes);
    void answer(const std::string& frame, std::int64_t arrivedUs);
    int readByte();
    int waitForInput(int pauseMs, int pauses);
    void advanceTo(std::int64_t us);

    std::int64_t byteUs_;
    std::map<std::string, std::string> replies_;
    std::map<std::string, std::deque<int>> stalls_;
    std::map<std::string, int> silences_;
    std::map<std::string, std::deque<std::string>> once_;
    std::int64_t nowUs_ = 0;
    std::int64_t inFreeUs_ = 0;    // when the line to the device has carried what was written
    std::int64_t busyUntilUs_ = 0; // the device answers no frame before this
    std::int64_t outFreeUs_ = 0;   // when the line back has sent what is queued on it
    std::string pending_;
    std::deque<std::pair<std::int64_t, char>> toProgram_;
    std::vector<Frame> log_;
};

}  // namespace testsupport
