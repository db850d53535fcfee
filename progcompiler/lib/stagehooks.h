// What the long loops of the stages share: the yield to the window system every 10,000 items.
#pragma once

#include <cstdint>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

constexpr std::int64_t kYieldEvery = 10000;

// Lets the window system run when the item counter is a multiple of 10,000 (item 0 included).
inline void yieldIfDue(CompilerState& state, std::int64_t item) {
    if (item % kYieldEvery != 0)
        return;
    if (state.window.yield)
        state.window.yield();
}

}  // namespace compiler
