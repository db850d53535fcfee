// Check stage: the statement forms of every line, then the program structure.
#pragma once

#include <string>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

// Sets checkOk, or compileMsg and (for a line) compileLineNumber on the first problem found.
void Check(CompilerState& state);

// One statement line: "OK" or the message of the first requirement that fails. model decides the
// variable range.
std::string CheckProg(const std::string& token1, const std::string& token2, const std::string& token3,
                      const std::string& token4, const std::string& token5, int count,
                      const std::string& model);

bool isValueCommand(const std::string& word, int count);
bool isNumberCommand(const std::string& word);
bool isNoArgCommand(const std::string& word);

}  // namespace compiler
