// Fixed waits of the links: a real wait that processes no window events but, inside a window's poll,
// the closes of PollGate.h.
#pragma once

#include <functional>

namespace platform {

void Sleep(int ms);

// A monotonic time in ms, for waits that must last at least a given time; the waits a test clock
// records count as time gone by.
long long MonotonicMs();

// Tests install a clock that records each wait and returns at once; an empty function restores
// real waits.
using SleepHook = std::function<void(int ms)>;
void setSleepHook(SleepHook hook);

}  // namespace platform
