// Ending the program from inside a handler: every window's modal display ends and the main event
// loop returns. The caller returns from its handler right after.
#pragma once

#include <functional>

namespace programEnd {

void EndProgram();

// Tests record the end instead of leaving the event loops; an empty function restores the real end.
void setEndProgramHook(std::function<void()> hook);

}  // namespace programEnd
