// Fixed waits of the links: a real wait that processes no window events.
#pragma once

#include <functional>

namespace platform {

void Sleep(int ms);

// Tests install a clock that records each wait and returns at once; an empty function restores
// real waits.
using SleepHook = std::function<void(int ms)>;
void setSleepHook(SleepHook hook);

}  // namespace platform
