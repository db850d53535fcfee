#include "FrameLogFile.h"

#include <chrono>

namespace sim {

FrameLogFile::FrameLogFile(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {
    if (file_)
        writer_ = std::thread([this] { run(); });
}

FrameLogFile::~FrameLogFile() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

void FrameLogFile::add(const std::string& lines) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        held_ += lines;
        held_ += '\n';
        wake = idle_;
        idle_ = false;
    }
    if (wake)
        changed_.notify_all();
}

// Sleeps until lines come; while they keep coming, writes out what has come every kFlushMs, and sleeps
// again once a round brought none. So a busy line wakes it kFlushMs apart, and nobody wakes it but the
// first line after a quiet spell.
void FrameLogFile::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !idle_; });
        if (!closing_)
            changed_.wait_for(lock, std::chrono::milliseconds(kFlushMs), [this] { return closing_; });
        std::string out;
        out.swap(held_);
        idle_ = out.empty();
        const bool last = closing_;
        lock.unlock();
        file_ << out << std::flush;
        lock.lock();
        if (last) {
            file_ << held_ << std::flush;  // what came while the last lines were written
            return;
        }
    }
}

}  // namespace sim
