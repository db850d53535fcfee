// The record of one compile or decompile run: its job, its outcome for the result file, the window.
// The stages do not see it: the run hands each stage its input and keeps the product (run.h).
#pragma once

#include <cstdint>
#include <string>

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/WindowHooks.h"

namespace compiler {

struct CompilerState {
    // Job (from progcompiler_setup.txt).
    std::string jobModel;
    std::int16_t jobOperation = 0;  // 1 compile, 2 decompile, 0 no OPE line
    std::string jobFile;
    std::int32_t firmwareNumber = 0;
    std::string firmwareSuffix;
    std::string folder;         // the program folder: job, input and result files
    bool combinedHome = false;  // set with the opcode table

    // Outcome.
    std::string compileMsg = "NONE";
    std::string decompileMsg;
    bool compileDone = false;
    bool decompileDone = false;
    std::int32_t compileLineNumber = 0;
    bool lineOverflow = false;     // a decompile input held more lines than a program may have
    bool resultUnwritten = false;  // a result file could not be written: the process ends with status 1
    std::int32_t loadedCount = 0;  // the lines of the compiled program read for a decompile
    std::int32_t runStage = 1;

    WindowHooks window;
};

}  // namespace compiler
