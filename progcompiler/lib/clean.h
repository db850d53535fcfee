// Clean stage: cuts the source into lines, drops comments and empty lines, normalises spacing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progcompiler/lib/LineStore.h"
#include "progcompiler/lib/WindowHooks.h"

namespace compiler {

// The cleaned lines of a program: line k (from 0) is the statement text of source line lineNumbers[k].
struct CleanedProgram {
    LineStore lines;
    std::vector<std::int32_t> lineNumbers;
};

// The source text into its cleaned lines; the source is given back once they exist. Throws
// CompileFailure.
CleanedProgram Clean(std::string source, const WindowHooks& window = {});

// One raw source line (no line end) to its cleaned text, not yet upper-cased; may be empty.
std::string CleanSpaces(std::string_view line);

// The first character, then every later character that is not a space.
std::string RemoveWhiteSpace(const std::string& text);

}  // namespace compiler
