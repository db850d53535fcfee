// Compiles program text through the stages, and whole jobs through the run, for the compiler tests.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "progcompiler/lib/check.h"
#include "progcompiler/lib/clean.h"
#include "progcompiler/lib/generate.h"
#include "progcompiler/lib/opcodes.h"
#include "progcompiler/lib/run.h"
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

// A compile job run in a fresh program folder: the lines of CompileOut.txt.
inline std::vector<std::string> runCompileJob(const std::string& source,
                                              const std::string& model = "ZRN-HV") {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/progcompiler_setup.txt", std::ios::binary)
        << "MOD:" << model << "\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n";
    std::ofstream(folder + "/Program.prg", std::ios::binary) << source;
    CompilerState state;
    state.folder = folder;
    bool ended = false;
    Run run(state, [&] { ended = true; });
    run.load();
    for (int tick = 0; tick < 10 && !ended; ++tick)
        run.tick();
    std::ifstream in(folder + "/CompileOut.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace compiler::testing
