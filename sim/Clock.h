// Time of the simulated devices: real time in zrnsim, a hand-driven clock in tests.
#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sim {

// The monotonic clock in nanoseconds: what the serving thread's waits and the log file's deadlines run on.
inline std::int64_t monotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;  // milliseconds since the clock began
    // Microseconds since the clock began, for stamps finer than a millisecond (a paced line's bytes).
    virtual std::int64_t nowUs() const { return nowMs() * 1000; }
};

// Advances only when told to; tests drive motion and delayed replies with it.
class ManualClock : public Clock {
  public:
    std::int64_t nowMs() const override { return now_; }
    void advance(std::int64_t ms) { now_ += ms; }

  private:
    std::atomic<std::int64_t> now_{0};
};

class SteadyClock : public Clock {
  public:
    std::int64_t nowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }
    std::int64_t nowUs() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }
    // Where the clock began, on the steady clock.
    std::chrono::steady_clock::time_point start() const { return start_; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace sim
