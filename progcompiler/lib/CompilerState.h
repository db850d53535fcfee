// The state of one compile or decompile run, shared by the stages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace compiler {

// Programs are bounded to this many lines, as the devices' tools have always been.
constexpr std::int32_t kMaxLines = 3000000;

struct CompilerState {
    // Job (from progcompiler_setup.txt).
    std::string jobModel;
    std::int16_t jobOperation = 0;  // 1 compile, 2 decompile, 0 no OPE line
    std::string jobFile;
    std::int32_t firmwareNumber = 0;
    std::string firmwareSuffix;
    std::string folder;  // the program folder: job, input and result files

    bool lineOverflow = false;
    bool combinedHome = false;
    std::int32_t compiledCount = 0;
    std::int32_t cleanedCount = 0;
    std::int32_t loadedCount = 0;
    std::int32_t decompiledCount = 0;

    // Run.
    std::string orgProgram;
    std::string compileMsg = "NONE";
    std::string decompileMsg;
    bool compileDone = false;
    bool decompileDone = false;
    std::int32_t compileLineNumber = 0;
    std::int32_t runStage = 1;
    std::int32_t cleanOk = 0, tokenOk = 0, checkOk = 0, generateOk = 0;
    std::array<std::int32_t, 5> prgStart{-1, -1, -1, -1, -1};
    std::array<std::int32_t, 33> subStart{};

    // Line arrays: they grow with the program; kMaxLines bounds them.
    std::vector<std::string> decompiledLines;
    std::vector<std::string> compiledLines;
    std::vector<std::string> cleanedLines;
    std::vector<std::int32_t> sourceLineNumbers;
    std::vector<std::string> token1, token2, token3, token4, token5;
    std::vector<std::string> tokenNumber;

    CompilerState() { subStart.fill(-1); }
};

}  // namespace compiler
