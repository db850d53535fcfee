#include "Sleep.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {
SleepHook& hook() {
    static SleepHook h;
    return h;
}
std::atomic<long long> hookedMs{0};  // the waits a test clock returned from at once
}  // namespace

void Sleep(int ms) {
    if (hook()) {
        if (ms > 0)
            hookedMs += ms;
        hook()(ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long long MonotonicMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + hookedMs;
}

void setSleepHook(SleepHook h) {
    hook() = std::move(h);
}

}  // namespace platform
