#include "Sleep.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
SleepHook& hook() {
    static SleepHook h;
    return h;
}
}  // namespace

void Sleep(int ms) {
    if (hook()) {
        hook()(ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setSleepHook(SleepHook h) {
    hook() = std::move(h);
}

}  // namespace platform
