// The frame log written to a file for people and other programs to read: lines are gathered and written
// out together, at the latest kFlushMs after the first of them, and all that is left when it closes, so
// a busy line costs one write (and one wake-up of the writer) every kFlushMs instead of one an exchange.
#pragma once

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class FrameLogFile {
  public:
    static constexpr int kFlushMs = 50;

    // Opens (truncates) the file; false from isOpen() when it cannot be written.
    explicit FrameLogFile(const std::string& path);
    ~FrameLogFile();  // writes out what is left
    FrameLogFile(const FrameLogFile&) = delete;
    FrameLogFile& operator=(const FrameLogFile&) = delete;

    bool isOpen() const { return file_.is_open(); }
    // One text of lines joined by LF (a FrameLog sink's text); it ends in the file with an LF.
    void add(const std::string& lines);

  private:
    void run();

    std::ofstream file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    bool closing_ = false;
    bool idle_ = true;  // the writer sleeps until a line comes
    std::thread writer_;
};

}  // namespace sim
