// Compiles program text through the stages, as the run calls them, for the compiler tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "progcompiler/lib/check.h"
#include "progcompiler/lib/clean.h"
#include "progcompiler/lib/generate.h"
#include "progcompiler/lib/opcodes.h"
#include "progcompiler/lib/tokenize.h"

namespace compiler::testing {

// The stages one after the other, as the run calls them; a failing stage ends the compile.
inline CompilerState compileText(const std::string& source, const std::string& model,
                                 const OpcodeTable* ops = nullptr, bool combinedHome = true) {
    CompilerState state;
    state.jobModel = model;
    state.orgProgram = source;
    OpcodeTable table = selectOpcodeTable(state);
    state.combinedHome = combinedHome && state.combinedHome;
    if (ops != nullptr)
        state.combinedHome = combinedHome;
    Clean(state);
    if (state.cleanOk == 1)
        Token(state);
    if (state.tokenOk == 1)
        Check(state);
    if (state.checkOk == 1)
        Compile(state, ops != nullptr ? *ops : table);
    return state;
}

// One statement as the whole program of PRG 0.
inline std::string wrapped(const std::string& statement) {
    return "PRG 0\r\n" + statement + "\r\nEND\r\n";
}

}  // namespace compiler::testing
