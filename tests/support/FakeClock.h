// A clock for tests: every platform::Sleep returns at once and is recorded.
#pragma once

#include <functional>
#include <numeric>
#include <vector>

#include "platform/Sleep.h"

namespace testsupport {

class FakeClock {
  public:
    FakeClock() {
        platform::setSleepHook([this](int ms) { waits_.push_back(ms); });
    }
    ~FakeClock() { platform::setSleepHook({}); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    const std::vector<int>& waits() const { return waits_; }  // each wait in ms, in order
    long long totalMs() const { return std::accumulate(waits_.begin(), waits_.end(), 0LL); }
    void clear() { waits_.clear(); }

  private:
    std::vector<int> waits_;
};

// Runs `tick` until `done` holds or `ms` of the program's time (platform::MonotonicMs) have gone by;
// a tick that took no time is followed by a 1 ms wait, as a timer's interval is. `after` runs after
// each tick. True when `done` held.
inline bool TickFor(const std::function<void()>& tick, long long ms, const std::function<bool()>& done = {},
                    const std::function<void()>& after = {}) {
    const long long end = platform::MonotonicMs() + ms;
    for (int n = 0; n < 200000 && platform::MonotonicMs() < end; ++n) {
        const long long before = platform::MonotonicMs();
        tick();
        if (after)
            after();
        if (done && done())
            return true;
        if (platform::MonotonicMs() == before)
            platform::Sleep(1);
    }
    return done && done();
}

}  // namespace testsupport
