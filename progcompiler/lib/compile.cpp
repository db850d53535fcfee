/*
 * Drives the translation of checked tokens into compiled lines and supplies helpers that turn
 * operands into values or packed numbers. Compile reserves the output and hands it to a Generator,
 * whose run method offers the statements in order to the statement families. While doing so it
 * records where each row's output begins. Jumps whose distance is not yet known wait in
 * pendingJumps and are rewritten once the last statement has been compiled. Errors raised while
 * compiling a statement leave as CompileFailure with that statement's source line number.
 */
#include "progcompiler/lib/compile.h"

#include <algorithm>
#include <exception>

#include "progcompiler/lib/CompileFailure.h"

#include "progcompiler/lib/generator.h"
#include "progcompiler/lib/models.h"
#include "progcompiler/lib/operands.h"
#include "progcompiler/lib/text.h"

namespace compiler {

// The model flags are computed from the member model, not from a parameter. Members are
// initialised in declaration order, so model has to stay declared ahead of them in the class.
Generator::Generator(const TokenTable& t, const Target& target, const WindowHooks& w, CompiledProgram& o)
    : tokens(t),
      model(target.model),
      ops(target.ops),
      window(w),
      out(o),
      combinedHome(target.combinedHome),
      fourAxis(isFourAxisModel(model)),
      twoAxis(isTwoAxisModel(model)),
      kvx41(isKvx41Model(model)),
      group1(isSingleAxisGroup1(model)),
      group2(isSingleAxisGroup2(model)) {}

void Generator::emit(std::string_view line) {
    if (out.lines.size() >= static_cast<std::size_t>(kMaxCompiledLines)) {
        fail("Line overflow! Compiled lines has exceeded: " + std::to_string(kMaxLines));
    }
    out.lines.push_back(line);
}

// An empty slot produces text that starts with "&$", which run looks for and reports as an unknown
// command.
void Generator::emitOp(Slot slot, const std::string& value) {
    emit("&" + ops[slot] + "$" + value);
}

void Generator::compileStatement(const Statement& s) {
    // The first family to return true ends the search, so the order decides when two could accept
    // the same statement. If none does, no line is emitted and run reports it.
    for (auto family : {compileAssignment, compileRegisterWrite, compileMotion, compileTargets, compileFlow,
                        compileStructure, compileRemaining}) {
        if (family(*this, s))
            return;
    }
}

void Generator::run() {
    const std::size_t rows = tokens.size();
    flow = planFlow(tokens);
    firstLine.assign(rows, 0);
    std::size_t checked = 0;
    TokenLine line;
    for (std::size_t i = 0; i < rows; ++i) {
        window.taskItem(static_cast<std::int32_t>(i));
        tokens.read(i, line);
        const Statement s{i, line.t1, line.t2, line.t3, line.t4, line.t5, line.count, line.dropped};
        // Taken before compiling, both as the landing point for jumps to this row and to detect a
        // statement that emitted nothing.
        firstLine[i] = next();
        try {
            compileStatement(s);
            // Every statement compiles to a line; one that a family took but could not compile, or
            // whose later tokens were cut off, is no statement of the language.
            if (s.dropped)
                fail(isVar(s.t1) >= 0 ? "Unknown Operation!" : "Unknown Command!");
            if (next() == firstLine[i])
                fail("Unknown Command!");
            // An instruction whose slot is empty for this model has no code.
            for (; checked < out.lines.size(); ++checked) {
                if (startsWith(out.lines[checked], "&$"))
                    fail("Unknown Command!");
            }
        } catch (const StatementError& e) {
            // A StatementError keeps its own message; other standard exceptions are reported with
            // the general one.
            throw CompileFailure(e.what(), tokens.lineNumber(i));
        } catch (const std::exception&) {
            throw CompileFailure("General Error!", tokens.lineNumber(i));
        }
    }
    const auto end = next();
    // A partner may be a later row, so distances can be settled only when firstLine is complete.
    for (const PendingJump& j : pendingJumps) {
        std::int32_t target = j.partner >= 0 ? firstLine[j.partner] + 1 : end + j.runOutExtra;
        out.lines.replace(static_cast<std::size_t>(j.line),
                          std::string(j.prefix) + std::to_string(target - j.line));
    }
}

CompiledProgram Compile(const TokenTable& tokens, const Target& target, const WindowHooks& window) {
    CompiledProgram out;
    // Most statements compile to one to five short lines; pages reserved but not written take no memory.
    const std::size_t rows = tokens.size();
    // Capped because emit refuses to store more than kMaxCompiledLines.
    out.lines.reserve(std::min<std::size_t>(rows * 8, kMaxCompiledLines),
                      tokens.statementCharacters() + rows * 4);
    window.setTaskMax(static_cast<std::int32_t>(rows));
    Generator(tokens, target, window, out).run();
    return out;
}

// The variable test comes first, so a token that passes both tests is taken as a variable. The
// flag tells a variable index from a literal number.
std::optional<Value> valueOf(const std::string& token) {
    std::int32_t var = isVar(token);
    if (var >= 0)
        return Value{true, var};
    if (isNumber(token))
        return Value{false, toLong(token)};
    return std::nullopt;
}

// Shifts the value up by one byte and adds the selector: 3 with selector 2 gives 770.
std::string packed(std::int64_t v, std::int32_t selector) {
    // The value takes bits 8 to 23: a negative value or one of more than 16 bits has no packed form.
    if (v < 0 || v > 0xFFFF)
        Generator::fail("Value Range Error!");
    return std::to_string(v * 256 + selector);
}

// Unlike packed, this accepts negative values and checks the result instead of the input: -5 with
// scale 256 and selector 1 gives -1279.
std::string plainPacked(std::int64_t v, std::int32_t selector, std::int64_t scale) {
    std::int64_t p = v * scale + selector;
    if (p < INT32_MIN || p > INT32_MAX)
        Generator::fail("Value Range Error!");
    return std::to_string(p);
}

std::optional<std::string> operandLine(const OpcodeTable& ops, const std::string& token) {
    if (isVar(token) >= 0 || isNumber(token))
        return convertToken(token);
    if (std::optional<RegisterRead> read = convertRegister(token))
        return operandText(ops, *read);
    return std::nullopt;
}

// Adds the bits of the fourth and fifth characters: X and Y give 3, Y and Z give 6. A character
// other than X, Y or Z counts as 8.
std::string getAxisSelect(const std::string& word) {
    auto bit = [](char c) { return c == 'X' ? 1 : c == 'Y' ? 2 : c == 'Z' ? 4 : 8; };
    return std::to_string(bit(charAt(word, 4)) + bit(charAt(word, 5)));
}

bool isBitNot(std::string_view text) {
    return startsWith(text, "~");
}

bool isBlockKeyword(std::string_view text) {
    return isOneOf(text, {"PRG", "END", "ENDSUB", "SUB"});
}

}  // namespace compiler
