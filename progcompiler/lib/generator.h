// The code generator's state and the statement families it dispatches to (one file per family).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "progcompiler/lib/compile.h"
#include "progcompiler/lib/flow.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// A statement that cannot be compiled; the compile fails with its message at the statement's line.
struct StatementError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One token line.
struct Statement {
    std::size_t row;
    const Token& t1;
    const Token& t2;
    const Token& t3;
    const Token& t4;
    const Token& t5;
    int count;
    bool dropped;  // tokens after the fifth were cut off
};

// A value operand: a variable number or a constant.
struct Value {
    bool variable;
    std::int32_t number;
    std::string text() const { return std::to_string(number); }
};

class Generator {
  public:
    Generator(const TokenTable& tokens, const Target& target, const WindowHooks& window,
              CompiledProgram& out);

    const TokenTable& tokens;
    const std::string& model;
    const OpcodeTable& ops;
    const WindowHooks& window;
    CompiledProgram& out;
    const bool combinedHome;
    const bool fourAxis, twoAxis, kvx41, group1, group2;
    bool singleAxis() const { return group1 || group2; }
    bool multiAxis() const { return kvx41 || twoAxis || fourAxis; }
    bool combinedHomeInForce() const { return fourAxis && combinedHome; }

    // Appends one compiled line.
    void emit(std::string_view line);
    // Appends "&" + the slot's code + "$" + value.
    void emitOp(Slot slot, const std::string& value);
    [[noreturn]] static void fail(const std::string& message) { throw StatementError(message); }

    // Index of the next compiled line.
    std::int32_t next() const { return static_cast<std::int32_t>(out.lines.size()); }

    // Flow: the plan of block partners and the jumps whose distances are set once all lines exist.
    FlowPlan flow;
    std::vector<std::int32_t> firstLine;  // first compiled line of each token line
    std::vector<PendingJump> pendingJumps;

    void run();

  private:
    void compileStatement(const Statement& s);
};

// Value forms of a token: a variable (tested first), then a constant; nothing for anything else.
std::optional<Value> valueOf(const std::string& token);

// packed(v, s): v in bits 8 to 23, the selector in bits 0 to 7. A value that does not fit fails.
std::string packed(std::int64_t v, std::int32_t selector);
// Plain packing v * scale + s on 32 bits (scale 256, or 4 for a home position). A value that does not
// fit fails.
std::string plainPacked(std::int64_t v, std::int32_t selector, std::int64_t scale = 256);

// The operand line of a comparison operand or of an assignment operand of kinds 1 to 9; nothing when
// the token is no accepted operand.
std::optional<std::string> operandLine(const OpcodeTable& ops, const std::string& token);

// Statement families in dispatch order; each returns true when it takes the statement.
bool compileAssignment(Generator& g, const Statement& s);
bool compileRegisterWrite(Generator& g, const Statement& s);
bool compileMotion(Generator& g, const Statement& s);
bool compileTargets(Generator& g, const Statement& s);
bool compileFlow(Generator& g, const Statement& s);
bool compileStructure(Generator& g, const Statement& s);
bool compileRemaining(Generator& g, const Statement& s);

}  // namespace compiler
