/*
 * Simulates a serial device by working out, as soon as a frame is written, the time at which each
 * byte of its reply will arrive. Bytes pass from the port through receive and answer into
 * toProgram_, and readByte hands them out once nowUs_ has reached their stamps. The port and the
 * sleep hook share that one clock, and writing does not move it. The hooks and ports refer to the
 * line object, so it must outlive every port opened on it.
 */
#include "tests/support/PacedScriptLine.h"

#include <algorithm>

#include "platform/SerialControl.h"
#include "platform/Sleep.h"

namespace testsupport {

class PacedScriptLine::Port : public platform::SerialBackend {
  public:
    explicit Port(PacedScriptLine& line) : line_(line) {}
    void write(const std::string& bytes) override { line_.receive(bytes); }
    int readByte() override { return line_.readByte(); }
    int waitForInput(int pauseMs, int pauses) override { return line_.waitForInput(pauseMs, pauses); }
    bool waitSeesWaitingInput() const override { return true; }
    void setDtr(bool) override {}
    void applySettings(const platform::SerialSettings&) override {}

  private:
    PacedScriptLine& line_;
};

// Ten bits a byte in whole microseconds: 9600 baud gives 1041. The baud must not be 0.
PacedScriptLine::PacedScriptLine(int baud, std::map<std::string, std::string> replies)
    : byteUs_(10'000'000LL / baud), replies_(std::move(replies)) {
    platform::setSerialOpener([this](int, const platform::SerialSettings&, bool) {
        return std::unique_ptr<platform::SerialBackend>(std::make_unique<Port>(*this));
    });
    platform::setSleepHook([this](int ms) {
        if (ms > 0)
            nowUs_ += std::int64_t{ms} * 1000;
    });
}

// Both hooks hold this object's address, so they must go before it does.
PacedScriptLine::~PacedScriptLine() {
    platform::setSleepHook({});
    platform::setSerialOpener({});
}

void PacedScriptLine::stall(const std::string& command, int ms, int times) {
    for (int i = 0; i < times; ++i)
        stalls_[command].push_back(ms);
}

void PacedScriptLine::silence(const std::string& command, int times) {
    silences_[command] += times;
}

void PacedScriptLine::replyOnce(const std::string& command, const std::string& reply, int times) {
    for (int i = 0; i < times; ++i)
        once_[command].push_back(reply);
}

// The range is half open, so a frame on the border of two adjoining ranges counts once. Frames to
// address 00 count as well.
std::size_t PacedScriptLine::framesOf(const std::string& command, double fromMs, double toMs) const {
    return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [&](const Frame& f) {
        const double at = static_cast<double>(f.atUs) / 1000.0;
        return f.command == command && at >= fromMs && at < toMs;
    }));
}

double PacedScriptLine::rate(const std::string& command, double fromMs, double toMs) const {
    return static_cast<double>(framesOf(command, fromMs, toMs)) * 1000.0 / (toMs - fromMs);
}

// The last tick may run past `ms`. Without the 1 ms wait, ticks that send nothing would leave the
// time standing until maxTicks.
void PacedScriptLine::tickUntil(double ms, const std::function<void()>& tick, int maxTicks) {
    for (int n = 0; nowMs() < ms && n < maxTicks; ++n) {
        const std::int64_t before = nowUs_;
        tick();
        if (nowUs_ == before)
            platform::Sleep(1);  // a tick that sent nothing: the timer's interval goes by
    }
}

PacedScriptLine::Rates PacedScriptLine::stallRun(const std::string& command, const std::function<void()>& tick) {
    tickUntil(3000, tick);
    // Only queued here: the next frame of the command takes the stall.
    stall(command, 1500);
    tickUntil(12000, tick);
    return {rate(command, 1000, 3000), rate(command, 8000, 12000)};
}

void PacedScriptLine::receive(const std::string& bytes) {
    // Bytes written while earlier ones are still on the wire line up behind them. "@01PX\r" on an
    // idle 9600 baud line arrives 6 * 1041 = 6246 us later.
    std::int64_t at = std::max(nowUs_, inFreeUs_);
    for (char c : bytes) {
        at += byteUs_;
        pending_ += c;
        if (c == '\r') {
            answer(pending_, at);
            pending_.clear();
        }
    }
    inFreeUs_ = at;
}

void PacedScriptLine::answer(const std::string& frame, std::int64_t arrivedUs) {
    if (frame.size() < 4 || frame[0] != '@')
        return;
    const std::string address = frame.substr(1, 2);
    // Four characters are not the command: '@', two of address and the CR. "@01PX\r" leaves "PX".
    const std::string command = frame.substr(3, frame.size() - 4);
    log_.push_back({arrivedUs, command});
    if (address == "00")
        return;
    // A frame arriving at 200 ms, while one from 100 ms is stalled by 1500, also starts at 1600
    // ms.
    std::int64_t startUs = std::max(arrivedUs, busyUntilUs_);
    if (auto s = stalls_.find(command); s != stalls_.end() && !s->second.empty()) {
        startUs += std::int64_t{s->second.front()} * 1000;
        s->second.pop_front();
    }
    busyUntilUs_ = startUs;
    // Checked after the stall, so a silenced frame still uses one up and keeps the device busy; a
    // queued one-time reply stays for the next frame.
    if (auto s = silences_.find(command); s != silences_.end() && s->second > 0) {
        --s->second;
        return;
    }
    std::string reply;
    if (auto o = once_.find(command); o != once_.end() && !o->second.empty()) {
        reply = o->second.front();
        o->second.pop_front();
    } else if (auto r = replies_.find(command); r != replies_.end()) {
        reply = r->second;
    } else {
        reply = "?" + command;
    }
    // Starting no earlier than outFreeUs_ keeps the stamps in rising order, which is why the
    // readers need to look only at the front.
    std::int64_t at = std::max(startUs, outFreeUs_);
    for (char c : reply + "\r") {
        at += byteUs_;
        toProgram_.emplace_back(at, c);
    }
    outFreeUs_ = at;
}

int PacedScriptLine::readByte() {
    if (toProgram_.empty() || toProgram_.front().first > nowUs_)
        return -1;
    // Through unsigned char, a 0xFF byte reads as 255 and not as the -1 for no input.
    const unsigned char c = static_cast<unsigned char>(toProgram_.front().second);
    toProgram_.pop_front();
    return c;
}

// Returns the pauses used up, rounded up: with pauses of 10 ms, a byte due in 23 ms gives 3, and
// time stops at its arrival. When none is due within the span, the whole span passes.
int PacedScriptLine::waitForInput(int pauseMs, int pauses) {
    if (!toProgram_.empty() && toProgram_.front().first <= nowUs_)
        return 0;
    const std::int64_t pauseUs = std::int64_t{std::max(pauseMs, 1)} * 1000;
    const std::int64_t spanUs = pauseUs * std::max(pauses, 1);
    if (!toProgram_.empty() && toProgram_.front().first - nowUs_ <= spanUs) {
        const std::int64_t goneUs = toProgram_.front().first - nowUs_;
        advanceTo(toProgram_.front().first);
        return static_cast<int>(std::max<std::int64_t>(1, (goneUs + pauseUs - 1) / pauseUs));
    }
    advanceTo(nowUs_ + spanUs);
    return std::max(pauses, 1);
}

void PacedScriptLine::advanceTo(std::int64_t us) {
    // The whole milliseconds as a wait, so that platform::MonotonicMs keeps the line's time.
    const std::int64_t ms = (us - nowUs_) / 1000;
    if (ms > 0)
        platform::Sleep(static_cast<int>(ms));
    // Sleep's hook has already added the whole milliseconds; this adds the rest. Of 2500 us, 2000
    // come from the hook and 500 from here.
    nowUs_ = std::max(nowUs_, us);
}

}  // namespace testsupport
