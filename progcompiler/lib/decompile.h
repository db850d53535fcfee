// The decompiler: compiled lines back into program text, and the indentation of that text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "progcompiler/lib/LineStore.h"
#include "progcompiler/lib/WindowHooks.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// A line the decoder cannot read (a look-back before the first line, an instruction without "$", a
// value that is no number where one is needed); it ends the decoding at that line.
class DecompileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A line that gives no program text and is read by no later line, or that cannot be read at all; its
// message names the line (from 1) and quotes its text.
class LineFailure : public DecompileError {
  public:
    LineFailure(std::int32_t index, const std::string& line);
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

// A line of nothing but blanks (or none): the end of a stored program.
bool isBlankLine(std::string_view line);
// "Line <n> could not be decoded: "<text>"" (n from 1, the text as a message quotes it).
std::string undecodedLineMessage(std::int32_t index, const std::string& line);

// The decoder's product: the program text of the lines decoded, and whether they are the whole program
// (failure says why not; it may be empty).
struct DecompiledProgram {
    LineStore lines;
    bool ok = false;
    std::string failure;
};

// The compiled lines, up to the first blank line, into program text; ok when every line was decoded and
// at least one gave program text. A line that gives no text and is no operand of a later line fails
// with its message. A GOSUB of a subroutine the program does not hold is followed by a comment line
// that names the call.
DecompiledProgram decompileProgram(const LineStore& compiled, const std::string& model,
                                   const OpcodeTable& ops, const WindowHooks& window = {});

// A decoded program without its END (a record program: without its end record) was cut short: the
// decompile fails and names the last line it holds.
void checkProgramEnd(DecompiledProgram& decoded, const LineStore& compiled, bool endRecordRead,
                     const std::string& model);

// One leading space per open block (IF, WHILE, REPEAT, SUB) in front of each decompiled line.
void AddSpacesToProg(LineStore& lines, const WindowHooks& window = {});

// The decompile's two stages: the decoder with the end check, then the indentation.
DecompiledProgram Decompile(LineStore compiled, bool endRecordRead, const std::string& model,
                            const OpcodeTable& ops, const WindowHooks& window = {});
LineStore AddSpace(LineStore decompiled, const WindowHooks& window = {});

}  // namespace compiler
