// Check stage: the statement forms of every line, then the program structure.
#pragma once

#include <string>

#include "progcompiler/lib/TokenTable.h"
#include "progcompiler/lib/WindowHooks.h"

namespace compiler {

// The token table checked for the model: the statement forms of every line, then the program's
// structure. The first problem found throws CompileFailure (with the source line for a line's
// problem); HPHOME and LPHOME lines come back with their home position read.
TokenTable Check(TokenTable tokens, const std::string& model, const WindowHooks& window = {});

// One statement line: "OK" or the message of the first requirement that fails. model decides the
// variable range.
std::string CheckProg(const TokenLine& line, const std::string& model);

bool isValueCommand(const std::string& word, int count);
bool isNumberCommand(const std::string& word);
bool isNoArgCommand(const std::string& word);

}  // namespace compiler
