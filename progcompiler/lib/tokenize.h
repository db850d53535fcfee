// Token stage: splits every cleaned line into its source line number and at most five tokens.
#pragma once

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

// Fills sourceLineNumbers, token1..token5 and tokenNumber from cleanedLines, then empties cleanedLines.
void Token(CompilerState& state);

}  // namespace compiler
