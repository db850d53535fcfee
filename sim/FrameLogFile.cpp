/*
 * Gathers lines in held_ and writes them to the file in batches. add() appends under the mutex;
 * writeDue() swaps the text into out_ under it and writes after releasing it, so adding threads do
 * not wait for the disk. The destructor takes no lock, so other threads must be done with the
 * object by then.
 */
#include "FrameLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sim/Clock.h"

namespace sim {

namespace {

constexpr std::int64_t kFlushNs = std::int64_t{FrameLogFile::kFlushMs} * 1'000'000;

}  // namespace

FrameLogFile::FrameLogFile(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}

FrameLogFile::~FrameLogFile() {
    writeOut(held_);
    if (fd_ >= 0)
        ::close(fd_);
}

void FrameLogFile::setOnHeld(std::function<void()> onHeld) {
    std::lock_guard lock(mutex_);
    onHeld_ = std::move(onHeld);
}

void FrameLogFile::add(const std::string& lines) {
    std::function<void()> tell;
    {
        std::lock_guard lock(mutex_);
        if (held_.empty()) {
            heldSinceNs_ = monotonicNs();
            tell = onHeld_;
        }
        held_ += lines;
        held_ += '\n';
    }
    // Called from a copy with the mutex released, so the callback may use this object without a
    // deadlock.
    if (tell)
        tell();
}

std::int64_t FrameLogFile::writeDue(std::int64_t nowNs) {
    {
        std::lock_guard lock(mutex_);
        if (held_.empty())
            return -1;
        // With 50 ms, a round 20 ms after the first line writes nothing; one at 25 ms writes.
        if (nowNs - heldSinceNs_ < kFlushNs / 2)
            return heldSinceNs_ + kFlushNs;
        out_.swap(held_);
    }
    writeOut(out_);
    return -1;
}

// Writes the text and empties it; the file keeps what it could take.
void FrameLogFile::writeOut(std::string& text) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.clear();
}

}  // namespace sim
