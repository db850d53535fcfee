/*
 * Turns frames into text for a sink and keeps them for later queries, all under one mutex. Both
 * add() overloads go through addFrames(), which formats the frames, calls the sink and then moves
 * the frames into entries_. The frame queries filter the copy that entries() returns, so the lock
 * is not held while select() works. Lines are appended straight to the caller's string, which lets
 * the sink's buffer be reused from call to call.
 */
#include "FrameLog.h"

#include <cstdio>

namespace sim {

void FrameLog::add(LoggedFrame frame) {
    addFrames(&frame, 1);
}

void FrameLog::add(LoggedFrame first, LoggedFrame second) {
    LoggedFrame frames[] = {std::move(first), std::move(second)};
    addFrames(frames, 2);
}

// Takes the frames (they are moved from).
void FrameLog::addFrames(LoggedFrame* frames, std::size_t count) {
    std::lock_guard lock(mutex_);
    // The text has to be built before the frames are moved into entries_ below, since appendLine()
    // reads their bytes and channel.
    if (sink_) {
        text_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text_ += '\n';
            appendLine(text_, frames[i]);
        }
        sink_(text_);
    }
    if (keep_)
        entries_.insert(entries_.end(), std::make_move_iterator(frames),
                        std::make_move_iterator(frames + count));
}

bool FrameLog::wanted() const {
    std::lock_guard lock(mutex_);
    return keep_ || sink_;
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
    // "@01PX\r" has become "@01PX" by now and gives "PX". A frame too short to hold its address,
    // such as "@0", gives an empty text; substr(3) would throw on it.
    if (!text.empty() && text.front() == '@')
        text = text.size() >= 3 ? text.substr(3) : std::string();
    return text;
}

namespace {

// Appends `value` (not negative) in decimal, at least `width` digits.
void appendNumber(std::string& out, long long value, int width) {
    char digits[24];
    int n = 0;
    // Digits come out lowest first, and the loop below reverses them. The body runs once even for
    // 0, which gives "0"; with a width of 6 the value 345 is filled up to "000345".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out += digits[--n];
}

// Seconds and their fraction to `places` digits: "12.000345 ".
void appendStamp(std::string& out, long long count, long long perSecond, int places) {
    if (count < 0) {
        char head[64];
        std::snprintf(head, sizeof head, "%lld.%0*lld ", count / perSecond, places, count % perSecond);
        out += head;
        return;
    }
    appendNumber(out, count / perSecond, 1);
    out += '.';
    appendNumber(out, count % perSecond, places);
    out += ' ';
}

}  // namespace

void FrameLog::appendLine(std::string& out, const LoggedFrame& frame) {
    // A timeUs of 12000345 gives "12.000345 "; with timeUs at -1 a timeMs of 12000 gives "12.000
    // ".
    if (frame.timeUs >= 0)
        appendStamp(out, frame.timeUs, 1'000'000, 6);
    else
        appendStamp(out, frame.timeMs, 1000, 3);
    out += frame.channel;
    out += frame.direction == LoggedFrame::Direction::In ? " < " : " > ";
    static const char hex[] = "0123456789ABCDEF";
    // As unsigned char, bytes from 128 up do not count as below 32 and pass unchanged, while 0x1B
    // becomes "<1B>".
    for (unsigned char c : frame.bytes) {
        if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (c < 32 || c == 127) {
            const char code[] = {'<', hex[c >> 4], hex[c & 15], '>'};
            out.append(code, sizeof code);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (frame.baud > 0) {
        out += " (";
        appendNumber(out, frame.baud, 1);
        out += ')';
    }
}

std::string FrameLog::formatLine(const LoggedFrame& frame) {
    std::string line;
    appendLine(line, frame);
    return line;
}

}  // namespace sim
