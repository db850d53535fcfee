// Token stage: finds the tokens of every cleaned line and counts them.
#pragma once

#include <array>
#include <string_view>

#include "progcompiler/lib/TokenTable.h"
#include "progcompiler/lib/WindowHooks.h"
#include "progcompiler/lib/clean.h"

namespace compiler {

// The tokens of a token line: a statement has at most five.
constexpr std::size_t kTokens = 5;

// The cleaned lines into the token table, with the tokens of each line counted. Throws CompileFailure.
TokenTable Token(CleanedProgram cleaned, const WindowHooks& window = {});

// The first five tokens of a statement text. Each space starts the next token, so two spaces in a row
// leave an empty one. Returns how many are not empty; dropped is set when a later token holds anything.
int splitTokens(std::string_view statement, std::array<std::string_view, kTokens>& tokens, bool& dropped);

}  // namespace compiler
