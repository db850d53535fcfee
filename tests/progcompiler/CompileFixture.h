// Compiles program text through the stages, as the run chains them, for the compiler tests.
#pragma once

#include <string>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"
#include "progcompiler/lib/stages.h"

namespace compiler::testing {

// What a compile gave: the program, or the failure of the stage that stopped it.
struct Compiled {
    enum Stage { kNone, kClean, kToken, kCheck, kCompile };
    Stage failed = kNone;
    std::string message = "NONE";
    std::int32_t line = 0;
    CompiledProgram program;

    bool ok() const { return failed == kNone; }
    bool checked() const { return failed == kNone || failed == kCompile; }  // the syntax check passed
};

// The job's model (and firmware) as the run selects its table.
inline Target targetFor(const std::string& model, std::int32_t firmware = 0, const std::string& suffix = {}) {
    CompilerState state;
    state.jobModel = model;
    state.firmwareNumber = firmware;
    state.firmwareSuffix = suffix;
    Target target;
    target.ops = selectOpcodeTable(state);
    target.model = model;
    target.combinedHome = state.combinedHome;
    return target;
}

// The stages one after the other, as the run calls them; a failing stage ends the compile. With ops,
// that table and combinedHome replace the model's.
inline Compiled compileText(const std::string& source, const std::string& model,
                            const OpcodeTable* ops = nullptr, bool combinedHome = true) {
    Target target = targetFor(model);
    target.combinedHome = combinedHome && target.combinedHome;
    if (ops != nullptr) {
        target.ops = *ops;
        target.combinedHome = combinedHome;
    }
    Compiled result;
    auto stage = Compiled::kClean;
    try {
        CleanedProgram cleaned = Clean(source);
        stage = Compiled::kToken;
        TokenTable tokens = Token(std::move(cleaned));
        stage = Compiled::kCheck;
        tokens = Check(std::move(tokens), model);
        stage = Compiled::kCompile;
        result.program = Compile(tokens, target);
    } catch (const CompileFailure& e) {
        result.failed = stage;
        result.message = e.what();
        result.line = e.line();
    }
    return result;
}

// One statement as the whole program of PRG 0.
inline std::string wrapped(const std::string& statement) {
    return "PRG 0\r\n" + statement + "\r\nEND\r\n";
}

}  // namespace compiler::testing
