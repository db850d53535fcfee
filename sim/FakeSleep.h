// A fake clock for tests: every platform::Sleep of the program under test moves the simulated time on at
// once, so motion and delayed replies follow the program's own waits.
//
//     sim::FakeSleep sleep(*clock);   // while it lives, Sleep(ms) advances `clock` by ms
#pragma once

#include <vector>

#include "platform/Sleep.h"
#include "sim/Clock.h"

namespace sim {

class FakeSleep {
  public:
    explicit FakeSleep(ManualClock& clock) {
        platform::setSleepHook([this, &clock](int ms) {
            waits_.push_back(ms);
            if (ms > 0)
                clock.advance(ms);
        });
    }
    ~FakeSleep() { platform::setSleepHook({}); }
    FakeSleep(const FakeSleep&) = delete;
    FakeSleep& operator=(const FakeSleep&) = delete;

    const std::vector<int>& waits() const { return waits_; }  // every wait asked for, in order
    long long total() const {
        long long sum = 0;
        for (int w : waits_)
            sum += w;
        return sum;
    }

  private:
    std::vector<int> waits_;
};

}  // namespace sim
