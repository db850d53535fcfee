// A clock for tests: every platform::Sleep returns at once and is recorded.
#pragma once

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

}  // namespace testsupport
