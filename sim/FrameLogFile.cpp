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
    bool first;
    {
        std::lock_guard lock(mutex_);
        first = held_.empty();
        held_ += lines;
        held_ += '\n';
    }
    if (first)
        changed_.notify_all();
}

// Sleeps until lines come, gathers for kFlushMs more, writes them out in one go.
void FrameLogFile::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !held_.empty(); });
        if (!closing_)
            changed_.wait_for(lock, std::chrono::milliseconds(kFlushMs), [this] { return closing_; });
        std::string out;
        out.swap(held_);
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
