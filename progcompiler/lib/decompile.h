// The decompiler: compiled lines back into program text, and the indentation of that text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// A line the decoder cannot read (a look-back before the first line, an instruction without "$", a
// value that is no number where one is needed); it ends the decoding at that line.
class DecompileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Operand decoding. The opcode of an instruction line is compared, as text, with the model's slots.
std::string axisLetter(std::int32_t axis);           // 0 X, 1 Y, 2 Z, 3 U, else "?"
std::string conditionText(const std::string& code);  // "1" ">" .. "6" "!=", else "?"
std::string operationText(const std::string& code);  // "1" "+" .. "10" "~", else "?"
// The operand text of an operand line ("VR", "CV" or a register read); "?" when it is none of them.
std::string decodeOperand(const std::string& line, const OpcodeTable& ops, const std::string& model);
std::string decodeAxisArgument(const std::string& line, const OpcodeTable& ops);   // multi-axis move
std::string decodeAxisArgument2(const std::string& line, const OpcodeTable& ops);  // CIR and ARC
std::string axisOfInstruction(const std::string& line, const OpcodeTable& ops);

// The decompile failure of an input in which no line is a program line.
constexpr const char* kNoProgramLine = "No program line to decompile!";

// The decoder stage: compiledLines 0 .. loadedCount - 1 into decompiledLines; decompileOk = 1 when
// every line was decoded and at least one gave program text.
void decompileProgram(CompilerState& state, const OpcodeTable& ops);

// One leading space per open block (IF, WHILE, REPEAT, SUB) in front of each decompiled line.
void AddSpacesToProg(CompilerState& state);

}  // namespace compiler
