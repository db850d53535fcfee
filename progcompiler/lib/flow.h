// Flow control: the partners of IF, ELSEIF, ELSE, WHILE, ENDWHILE and LOOPWHILE, found in one pass over
// the token table, and the jumps whose distances follow from the real indices of the emitted lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "progcompiler/lib/TokenTable.h"

namespace compiler {

// Where the scan of a flow statement ends: a token line (0 or more), the end of the program without a
// partner, or a block word that the scan may not cross.
enum FlowEnd : std::int32_t {
    kRunsOut = -1,
    kMissingEndif = -2,
    kMissingEndwhile = -3,
    kUnexpectedPrg = -4,
    kUnexpectedEnd = -5,
    kUnexpectedEndsub = -6,
    kUnexpectedSub = -7,
};

// The message of a scan that ends at a block word.
std::string flowMessage(std::int32_t end);

struct FlowPlan {
    // Per token line: for IF and ELSEIF the next branch (ELSE, ELSEIF or ENDIF), for ELSE the next ENDIF
    // or ELSE, for WHILE its ENDWHILE, for ENDWHILE its WHILE, for LOOPWHILE its REPEAT.
    std::vector<std::int32_t> partner;
    // Per token line: for ELSEIF the ENDIF that ends its chain.
    std::vector<std::int32_t> chainEnd;
};

FlowPlan planFlow(const TokenTable& tokens);

// A forward jump whose distance is known once its partner's lines are emitted.
// It lands on the line after the partner's first line; without a partner, runOutExtra lines after the
// last compiled line.
struct PendingJump {
    std::int32_t line;     // index of the jump line in compiledLines
    std::int32_t partner;  // partner token line, or kRunsOut
    std::int32_t runOutExtra;
    const char* prefix;  // "JR" or "JO"
};

}  // namespace compiler
