// Assignments: V<n> = x and V<n> = a op b.
#include "progcompiler/lib/compile.h"
#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/operands.h"

namespace compiler {

namespace {

// The operand line of "~" + operand: a register, else a variable or constant.
std::optional<std::string> convertOperand(const OpcodeTable& ops, const std::string& text) {
    // The text still carries the "~" that isBitNot matched in the caller, so the first character
    // is dropped before converting.
    std::string rest = text.substr(1);
    if (std::optional<RegisterRead> read = convertRegister(rest))
        return operandText(ops, *read);
    std::string token = convertToken(rest);
    // An empty token means neither reading worked; compileAssignment then fails with "Assignment
    // Error!".
    if (token.empty())
        return std::nullopt;
    return token;
}

// Kinds 10 to 12 of the plain assignment: bitwise not, the device number and SO.
bool plainOnlyOperand(Generator& g, const std::string& x, const std::string& target) {
    if (isBitNot(x)) {
        std::optional<std::string> operand = convertOperand(g.ops, x);
        if (!operand)
            return false;
        // The operand is converted before this first emit, so a bad one leaves no partial lines.
        // The 10 in OX10 is the number operationNumber gives "~".
        g.emit("CV0");
        g.emit(*operand);
        g.emit(target);
        g.emit("OX10");
        return true;
    }
    if (isDeviceName(x) || isSO(x)) {
        g.emit(operandText(g.ops, *convertDeviceName(x)));
        g.emit(target);
        g.emit("AM");
        return true;
    }
    return false;
}

// Gives the operator's place in the list counted from 1, the number written after "OX": ">>"
// stands sixth and gives OX6. 0 is reserved for an unknown operator.
int operationNumber(const std::string& op) {
    static const char* const operators[] = {"+", "-", "*", "/", "%", ">>", "<<", "&", "|", "~"};
    for (int k = 0; k < 10; ++k) {
        if (op == operators[k])
            return k + 1;
    }
    return 0;
}

}  // namespace

// Returns false, with nothing emitted, only when the first token is no variable. A right-hand side
// that cannot be converted throws instead.
bool compileAssignment(Generator& g, const Statement& s) {
    if (isVar(s.t1) < 0)
        return false;
    const std::string target = convertToken(s.t1);
    if (s.count == 3) {
        if (std::optional<std::string> operand = operandLine(g.ops, s.t3)) {
            g.emit(*operand);
            g.emit(target);
            g.emit("AM");
        } else if (!plainOnlyOperand(g, s.t3, target)) {
            Generator::fail("Assignment Error!");
        }
    } else if (s.count == 5) {
        // The right-hand operand's line comes first.
        for (const std::string* operand : {&s.t5, &s.t3}) {
            std::optional<std::string> line = operandLine(g.ops, *operand);
            if (!line)
                Generator::fail("Operation Argument Error!");
            g.emit(*line);
        }
        // V1 = V2 - V3 gives the line of V3, the line of V2, the target V1 and last OX2.
        g.emit(target);
        int k = operationNumber(s.t4);
        if (k == 0)
            Generator::fail("Unknown Operation!");
        g.emit("OX" + std::to_string(k));
    }
    return true;
}

}  // namespace compiler
