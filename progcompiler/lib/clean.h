// Clean stage: cuts the source into lines, drops comments and empty lines, normalises spacing.
#pragma once

#include <string>
#include <string_view>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

// Fills cleanedLines, cleanedLineNumbers and cleanedCount from orgProgram, then empties orgProgram; sets
// cleanOk, or compileMsg on failure.
void Clean(CompilerState& state);

// One raw source line (no line end) to its cleaned text, not yet upper-cased; may be empty.
std::string CleanSpaces(std::string_view line);

// The first character, then every later character that is not a space.
std::string RemoveWhiteSpace(const std::string& text);

}  // namespace compiler
