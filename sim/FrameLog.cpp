#include "FrameLog.h"

#include <cstdio>

namespace sim {

void FrameLog::add(LoggedFrame frame) {
    std::vector<LoggedFrame> frames;
    frames.push_back(std::move(frame));
    add(std::move(frames));
}

void FrameLog::add(std::vector<LoggedFrame> frames) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink) {
        std::string lines;
        for (const LoggedFrame& frame : frames)
            lines += (lines.empty() ? "" : "\n") + formatLine(frame);
        sink(lines);
    }
    std::lock_guard lock(mutex_);
    if (keep_)
        entries_.insert(entries_.end(), std::make_move_iterator(frames.begin()),
                        std::make_move_iterator(frames.end()));
}

std::vector<LoggedFrame> FrameLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void FrameLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void FrameLog::setKeepEntries(bool keep) {
    std::lock_guard lock(mutex_);
    keep_ = keep;
    if (!keep_)
        entries_.clear();
}

void FrameLog::setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

namespace {
std::vector<std::string> select(const std::vector<LoggedFrame>& frames, LoggedFrame::Direction d, bool bare) {
    std::vector<std::string> out;
    for (const auto& f : frames) {
        if (f.direction == d)
            out.push_back(bare ? commandOfFrame(f.bytes) : f.bytes);
    }
    return out;
}
}  // namespace

std::vector<std::string> FrameLog::framesIn() const {
    return select(entries(), LoggedFrame::Direction::In, false);
}

std::vector<std::string> FrameLog::commandsIn() const {
    return select(entries(), LoggedFrame::Direction::In, true);
}

std::vector<std::string> FrameLog::repliesOut() const {
    return select(entries(), LoggedFrame::Direction::Out, false);
}

std::string commandOfFrame(const std::string& bytes) {
    std::string text = bytes;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (!text.empty() && text.front() == '@')
        text = text.size() >= 3 ? text.substr(3) : std::string();
    return text;
}

std::string FrameLog::formatLine(const LoggedFrame& frame) {
    char head[64];
    if (frame.timeUs >= 0) {
        std::snprintf(head, sizeof head, "%lld.%06lld ", static_cast<long long>(frame.timeUs / 1'000'000),
                      static_cast<long long>(frame.timeUs % 1'000'000));
    } else {
        std::snprintf(head, sizeof head, "%lld.%03lld ", static_cast<long long>(frame.timeMs / 1000),
                      static_cast<long long>(frame.timeMs % 1000));
    }
    std::string line = head + frame.channel;
    line += frame.direction == LoggedFrame::Direction::In ? " < " : " > ";
    for (unsigned char c : frame.bytes) {
        if (c == '\r') {
            line += "<CR>";
        } else if (c == '\n') {
            line += "<LF>";
        } else if (c < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            line += hex;
        } else {
            line += static_cast<char>(c);
        }
    }
    if (frame.baud > 0)
        line += " (" + std::to_string(frame.baud) + ")";
    return line;
}

}  // namespace sim
