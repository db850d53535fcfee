// The frame log written to a file for people and other programs to read: lines are gathered and written
// out together, at the latest kFlushMs after the first of them, and all that is left when it closes. The
// writing is pumped by a thread that wakes anyway (zrnsim's serving thread, in its rounds): once half that
// time has passed, any round writes them, so a busy line costs a write every few dozen milliseconds and
// no wake-up of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace sim {

class FrameLogFile {
  public:
    static constexpr int kFlushMs = 50;

    // Opens (truncates) the file; false from isOpen() when it cannot be written.
    explicit FrameLogFile(const std::string& path);
    ~FrameLogFile();  // writes out what is left
    FrameLogFile(const FrameLogFile&) = delete;
    FrameLogFile& operator=(const FrameLogFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // One text of lines joined by LF (a FrameLog sink's text); it ends in the file with an LF. Any thread.
    void add(const std::string& lines);
    // Called on the adding thread when lines come and none were held: the pump has a new deadline.
    void setOnHeld(std::function<void()> onHeld);
    // The pump, on one thread: writes out the held lines once the first of them came kFlushMs / 2 or more
    // before `nowNs` (the monotonic clock's nanoseconds); gives the latest moment they are due out, -1 when
    // none are held.
    std::int64_t writeDue(std::int64_t nowNs);

  private:
    void writeOut(std::string& text);

    int fd_ = -1;
    std::mutex mutex_;
    std::string held_;
    std::int64_t heldSinceNs_ = 0;  // when the first held line came
    std::function<void()> onHeld_;
    std::string out_;  // the pump's: what is being written (its room kept for the next time)
};

}  // namespace sim
