#include "Sleep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PollGate.h"

namespace platform {

namespace {
SleepHook& hook() {
    static SleepHook h;
    return h;
}
std::atomic<long long> hookedMs{0};  // the waits a test clock returned from at once
}  // namespace

void Sleep(int ms) {
    CheckCut();
    if (hook()) {
        if (ms > 0)
            hookedMs += ms;
        hook()(ms);
        WaitSlice();  // what came meanwhile
        return;
    }
    if (ms <= 0)
        return;
    if (!PollUnderWay()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // A poll's wait, in slices: a window's close is handled between them, at most every slice (a
    // run of short pauses between exchanges does not handle events after each one).
    for (int left = ms; left > 0; left -= kWaitSliceMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kWaitSliceMs)));
        BetweenExchanges();
    }
}

long long MonotonicMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + hookedMs;
}

void setSleepHook(SleepHook h) {
    hook() = std::move(h);
}

}  // namespace platform
