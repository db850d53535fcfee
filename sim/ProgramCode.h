// The compiled program lines a device of the ZRN-HV family keeps in its store, as its program threads read
// them: one line a step, in the text forms the device takes ("&84$2000", "VR1", "JW2$2", "PS0", "XX" ...).
// Every model reads the same forms; only the instruction codes behind "&" are its own. The device's own
// reading, kept apart from the compiler so that the simulator stays a check on it.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace sim::programCode {

struct Line {
    enum class Kind {
        Instruction,  // "&" opcode "$" value
        Variable,     // "VR" n: operand, variable n
        Constant,     // "CV" k: operand, the constant k
        Assign,       // "AM": the variable line before it takes the operand line before that
        Operation,    // "OX" k: the variable line before it takes (operand 2 back) op k (operand 3 back)
        Delay,        // "DD" n: wait n ms
        DelayVariable,  // "DV" n: wait as many ms as variable n holds
        WaitMotion,   // "WX0" .. "WU0": wait until that axis stands
        Condition,    // "J" kind code "$" distance: jump when the two operand lines before it compare so
        Jump,         // "JR", "JO", "JM" distance: jump always
        Marker,       // "EI0", "RP0", "TR" n: nothing to do
        ProgramStart,  // "PS" n
        SubStart,     // "SS" n
        Call,         // "GS" n
        Return,       // "SE"
        End,          // "XX"
    };
    Kind kind = Kind::Marker;
    int opcode = 0;        // Instruction
    long long value = 0;   // the number the line carries: value, variable, constant, distance, program
    int code = 0;          // Operation's k, Condition's comparison (1 > 2 < 3 = 4 >= 5 <= 6 !=)
    char axis = 'X';       // WaitMotion
};

// The line as the device reads it; nothing for a line it cannot read.
std::optional<Line> Decode(const std::string& text);

// What an instruction does, as the command the device answers on its link.
struct Word {
    enum class Form {
        Set,      // "WORD=" value (a variable slot: the variable's value)
        Read,     // an operand: the value the bare word answers
        Plain,    // "WORD" alone; the value is not used
        Target,   // "WORD" value, no "=" (X4000)
        Bit,      // one output bit: "WORD" bit "=" value, the bit in the value's low byte
    };
    const char* word;
    Form form;
    bool variable = false;  // the value names a variable
};
// A model's instructions by opcode. A code the table lacks is one the device cannot read.
using WordTable = std::map<int, Word>;
const WordTable& HvWords();
// The ZRN-TC-L and the ZRN-GB: the codes known of them.
const WordTable& TclWords();
const WordTable& GbWords();
// A model none of whose codes are known: the ZRN-TC-S (its three known codes each name two instructions)
// and the ZRN-NW (none are given). Its programs run everything but "&" lines.
const WordTable& NoWords();
// The table's instruction of that opcode; nothing for one it does not have.
std::optional<Word> WordOf(const WordTable& table, int opcode);

// The comparison and the operation a line's code names; nothing for a code outside them (a division by
// zero, too).
std::optional<bool> Compare(int code, long long a, long long b);
std::optional<long long> Operate(int code, long long left, long long right);

}  // namespace sim::programCode
