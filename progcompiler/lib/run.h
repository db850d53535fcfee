// The run of one job: the window's load, the stage machine of its timer, the end and the cancel path.
// Without Qt: the window hands in its hooks through the state and ticks the run.
#pragma once

#include <functional>
#include <string>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/stages.h"

namespace compiler {

// The stages the run calls; by default those of stages.h (tests may put others in).
struct Stages {
    std::function<CleanedProgram(std::string source, const WindowHooks&)> clean;
    std::function<TokenTable(CleanedProgram, const WindowHooks&)> token;
    std::function<TokenTable(TokenTable, const std::string& model, const WindowHooks&)> check;
    std::function<CompiledProgram(const TokenTable&, const Target&, const WindowHooks&)> compile;
    std::function<DecompiledProgram(LineStore compiled, bool endRecordRead, const std::string& model,
                                    const OpcodeTable&, const WindowHooks&)>
        decompile;
    std::function<LineStore(LineStore decompiled, const WindowHooks&)> addSpace;

    static Stages standard();
};

constexpr const char* kNoOperation = "No operation in configuration file";

class Run {
  public:
    // endProcess ends the process once the result is written, with status 0, or 1 when a result file
    // could not be written; stopTimer disables the window's timer.
    Run(CompilerState& state, std::function<void(int status)> endProcess,
        std::function<void()> stopTimer = {}, Stages stages = Stages::standard());

    // The window's load: reads the job and selects the opcode table. A job that cannot run (no job
    // file, no operation, a bad firmware version) writes its failure and ends the run here.
    void load();

    // One tick of StatusTimer: at most one stage. A tick during a stage (from a yield) returns at once.
    void tick();

    // The Cancel button: writes the result the run has so far and ends.
    void Cancel_Click();

    bool ended() const { return ended_; }
    const OpcodeTable& opcodes() const { return target_.ops; }

  private:
    void compileStage();
    void decompileStage();
    void compileFailed(const CompileFailure& failure);  // the message and line of the compile's result
    void loadJob();
    void fail(const std::string& message);  // a run-time failure: the failure result, then the end
    void failOutOfMemory();                 // a stage ran out of memory
    void writeOutOfMemory();                // the result ran out of memory: its failure instead
    void finishRun();
    void end();

    CompilerState& s_;
    std::function<void(int)> endProcess_;
    std::function<void()> stopTimer_;
    Stages stages_;
    Target target_;
    bool inTick_ = false;
    bool finishing_ = false;
    bool ended_ = false;

    // The products between the ticks.
    CleanedProgram cleaned_;
    TokenTable tokens_;
    CompiledProgram compiled_;
    LoadedProgram loaded_;
    DecompiledProgram decoded_;
};

}  // namespace compiler
