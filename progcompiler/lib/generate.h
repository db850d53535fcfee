// Code generator: turns the checked token table into compiled lines for the job's model.
#pragma once

#include <string>
#include <string_view>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// Fills compiledLines, compiledCount, prgStart and subStart; sets generateOk, or compileMsg and
// compileLineNumber at the first statement that fails.
void Compile(CompilerState& state, const OpcodeTable& ops);

// The axis-pair mask of an arc or circle word from its 4th and 5th characters: X 1, Y 2, Z 4, other 8.
std::string getAxisSelect(const std::string& word);

bool isBitNot(std::string_view text);
bool isBlockKeyword(std::string_view text);

}  // namespace compiler
