#include "progcompiler/lib/run.h"

#include <exception>

#include "progcompiler/lib/files.h"
#include "progcompiler/lib/stages.h"

namespace compiler {

Stages Stages::standard() {
    return Stages{Clean, Token, Check, Compile, Decompile, AddSpace};
}

Run::Run(CompilerState& state, std::function<void(int)> endProcess, std::function<void()> stopTimer,
         Stages stages)
    : s_(state),
      endProcess_(std::move(endProcess)),
      stopTimer_(std::move(stopTimer)),
      stages_(std::move(stages)) {}

void Run::load() {
    s_.decompileMsg.clear();
    s_.lineOverflow = false;
    const JobReadResult job = ReadCompilerJob(s_);
    if (!job.found) {
        // The operation is unknown without the job: both results say so.
        writeCompileFailure(s_, kNoJobFile);
        writeDecompileFailure(s_, kNoJobFile);
        end();
        return;
    }
    opcodes_ = selectOpcodeTable(s_);
    s_.orgProgram.clear();
    s_.runStage = 1;
    s_.compileMsg = "NONE";
    s_.compileDone = false;
    s_.decompileDone = false;
    s_.compileLineNumber = 0;
    if (s_.jobOperation == 0) {
        writeCompileFailure(s_, kNoOperation);
        writeDecompileFailure(s_, kNoOperation);
        end();
    } else if (!job.error.empty()) {
        fail(job.error);
    }
}

void Run::tick() {
    if (ended_ || inTick_ || finishing_)
        return;
    inTick_ = true;
    for (int n = 0; n < 4; ++n)
        s_.prgStart[n] = -1;
    for (int n = 0; n < 32; ++n)
        s_.subStart[n] = -1;
    try {
        if (s_.jobOperation == 1) {
            compileStage();
        } else if (s_.jobOperation == 2) {
            decompileStage();
        }
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("Unexpected error");
    }
    inTick_ = false;
}

void Run::compileStage() {
    const auto next = [&](std::int32_t flag, std::int32_t stage) {
        if (flag == 1) {
            s_.runStage = stage;
        } else {
            s_.compileDone = false;
            finishRun();
        }
    };
    switch (s_.runStage) {
        case 1:
            s_.showLabel("Compiling: Loading file...");
            if (s_.window.yield)
                s_.window.yield();
            if (ended_)
                return;
            if (loadSourceFile(s_) < 0) {
                writeCompileFailure(s_, kNoSourceFile);
                end();
                return;
            }
            s_.showLabel("Compiling: Cleaning up program...");
            s_.showProgress(200);
            stages_.clean(s_);
            next(s_.cleanOk, 2);
            break;
        case 2:
            s_.showLabel("Compiling: Checking syntax...");
            s_.showProgress(400);
            stages_.token(s_);
            next(s_.tokenOk, 3);
            break;
        case 3:
            s_.showLabel("Compiling: Parsing code...");
            s_.showProgress(600);
            stages_.check(s_);
            next(s_.checkOk, 4);
            break;
        case 4:
            s_.showLabel("Compiling: Creating assembly...");
            s_.showProgress(800);
            stages_.compile(s_, opcodes_);
            s_.tokens.clear();
            s_.compileDone = s_.generateOk == 1;
            s_.runStage = 0;
            s_.showProgress(900);
            finishRun();
            break;
        default:
            break;
    }
}

void Run::decompileStage() {
    switch (s_.runStage) {
        case 1:
            s_.showLabel("Decompiling: Loading program...");
            s_.showProgress(200);
            if (!loadCompiledFile(s_)) {
                finishRun();  // more lines than a program may have
                return;
            }
            if (s_.loadedCount < 2) {
                s_.decompileMsg = kNothingToDecompile;
                s_.decompileDone = false;
                finishRun();
                return;
            }
            s_.runStage = 2;
            break;
        case 2:
            s_.showLabel("Decompiling: Decoding assembly...");
            s_.showProgress(500);
            stages_.decompile(s_, opcodes_);
            s_.runStage = 3;
            break;
        case 3:
            s_.showLabel("Decompiling: Cleaning up program...");
            s_.showProgress(700);
            stages_.addSpace(s_);
            s_.decompileDone = s_.decompileOk == 1;
            s_.showProgress(900);
            s_.showLabel("Decompiling: Creating file...");
            finishRun();
            break;
        default:
            break;
    }
}

void Run::fail(const std::string& message) {
    if (s_.jobOperation == 1) {
        s_.compileMsg = message;
        s_.compileDone = false;
    } else {
        s_.decompileMsg = message;
        s_.decompileDone = false;
    }
    finishRun();
}

void Run::Cancel_Click() {
    if (ended_ || finishing_)
        return;
    s_.compileDone = false;
    finishRun();
}

void Run::finishRun() {
    if (ended_ || finishing_)
        return;
    finishing_ = true;
    if (stopTimer_)
        stopTimer_();
    try {
        if (s_.jobOperation == 1) {
            writeCompileOutput(s_);
        } else if (s_.jobOperation == 2) {
            writeDecompileOutput(s_);
        }
    } catch (const std::exception& e) {
        s_.messageBox(e.what());
    }
    s_.decompiledLines.clear();
    s_.compiledLines.clear();
    end();
}

void Run::end() {
    if (ended_)
        return;
    ended_ = true;
    if (stopTimer_)
        stopTimer_();
    if (endProcess_)
        endProcess_(s_.resultUnwritten ? 1 : 0);
}

}  // namespace compiler
