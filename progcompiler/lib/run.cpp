/*
 * Carries a job from loading to the exit status. load reads the job and picks the opcode table;
 * each later tick runs the stage named by s_.runStage, and the products wait in members between
 * ticks. Stage failures and finished programs meet in finishRun, which writes the result, while an
 * unreadable job or source file writes its failure directly; both ways close through end. The
 * flags inTick_, finishing_ and ended_ keep a tick or a cancel that arrives during a callback from
 * running a stage or writing the result twice.
 */
#include "progcompiler/lib/run.h"

#include <exception>
#include <new>

namespace compiler {

// The values are matched by position, so their order must follow the members of Stages.
Stages Stages::standard() {
    return Stages{Clean, Token, Check, Compile, Decompile, AddSpace};
}

// The state is kept by reference and must outlive the run. Either callback may be empty, as each
// is tested before it is called.
Run::Run(CompilerState& state, std::function<void(int)> endProcess, std::function<void()> stopTimer,
         Stages stages)
    : s_(state),
      endProcess_(std::move(endProcess)),
      stopTimer_(std::move(stopTimer)),
      stages_(std::move(stages)) {}

void Run::load() {
    try {
        loadJob();
    } catch (const std::bad_alloc&) {
        // The operation may be unknown yet: both results say so.
        writeCompileFailure(s_, kCompileOutOfMemory);
        writeDecompileFailure(s_, kDecompileOutOfMemory);
        end();
    }
}

void Run::loadJob() {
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
    if (!job.unread.empty()) {
        // The operation is unknown too.
        writeCompileFailure(s_, job.unread);
        writeDecompileFailure(s_, job.unread);
        end();
        return;
    }
    target_.ops = selectOpcodeTable(s_);
    target_.model = s_.jobModel;
    target_.combinedHome = s_.combinedHome;
    s_.runStage = 1;
    s_.compileMsg = "NONE";
    s_.compileDone = false;
    s_.decompileDone = false;
    s_.compileLineNumber = 0;
    // Tested before job.error because fail relies on the operation: with 0, finishRun would write
    // neither result.
    if (s_.jobOperation == 0) {
        writeCompileFailure(s_, kNoOperation);
        writeDecompileFailure(s_, kNoOperation);
        end();
    } else if (!job.error.empty()) {
        fail(job.error);
    }
}

void Run::tick() {
    // Stages call window hooks that can let the timer fire again, so a nested tick must leave
    // before it touches products that are being moved.
    if (ended_ || inTick_ || finishing_)
        return;
    inTick_ = true;
    try {
        if (s_.jobOperation == 1) {
            compileStage();
        } else if (s_.jobOperation == 2) {
            decompileStage();
        }
    } catch (const CompileFailure& e) {
        // Failures thrown by the clean, token and check stages arrive here; the compile stage
        // handles its own.
        compileFailed(e);
        finishRun();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one, or the stage products would not be released first.
        failOutOfMemory();
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("Unexpected error");
    }
    inTick_ = false;
}

// Read, clean, tokenize, check, generate and write, one stage a tick; a stage that fails throws.
void Run::compileStage() {
    const WindowHooks& w = s_.window;
    switch (s_.runStage) {
        case 1: {
            w.showLabel("Compiling: Loading file...");
            w.letEventsRun();
            // The events just run may include a cancel, which has already written the result and
            // ended the run.
            if (ended_)
                return;
            SourceFile source = loadSourceFile(s_);
            if (!source.text) {
                writeCompileFailure(s_, source.failure);
                end();
                return;
            }
            w.showLabel("Compiling: Cleaning up program...");
            w.showProgress(200);
            cleaned_ = stages_.clean(std::move(*source.text), w);
            s_.runStage = 2;
            break;
        }
        case 2:
            w.showLabel("Compiling: Checking syntax...");
            w.showProgress(400);
            tokens_ = stages_.token(std::move(cleaned_), w);
            s_.runStage = 3;
            break;
        case 3:
            w.showLabel("Compiling: Parsing code...");
            w.showProgress(600);
            tokens_ = stages_.check(std::move(tokens_), s_.jobModel, w);
            s_.runStage = 4;
            break;
        case 4:
            w.showLabel("Compiling: Creating assembly...");
            w.showProgress(800);
            // Caught here and not left to tick, so that success and failure share the steps below.
            // On a throw the assignment is never reached, so compiled_ stays empty and compileDone
            // false.
            try {
                compiled_ = stages_.compile(tokens_, target_, w);
                s_.compileDone = true;
            } catch (const CompileFailure& e) {
                compileFailed(e);  // written with the end of the stage
            }
            tokens_.clear();
            s_.runStage = 0;
            w.showProgress(900);
            finishRun();
            break;
        default:
            break;
    }
}

// Read, decode, indent and write, one stage a tick.
void Run::decompileStage() {
    const WindowHooks& w = s_.window;
    switch (s_.runStage) {
        case 1:
            w.showLabel("Decompiling: Loading program...");
            w.showProgress(200);
            loaded_ = loadCompiledFile(s_);
            if (!loaded_.unread.empty()) {
                fail(loaded_.unread);
                return;
            }
            s_.loadedCount = static_cast<std::int32_t>(loaded_.lines.size());
            if (loaded_.overflow) {
                s_.lineOverflow = true;
                s_.decompileDone = false;
                finishRun();  // more lines than a program may have
                return;
            }
            // A single loaded line counts as nothing: 0 or 1 lines end the run here, 2 go on to
            // decoding.
            if (s_.loadedCount < 2) {
                s_.decompileMsg = kNothingToDecompile;
                s_.decompileDone = false;
                finishRun();
                return;
            }
            s_.runStage = 2;
            break;
        case 2:
            w.showLabel("Decompiling: Decoding assembly...");
            w.showProgress(500);
            decoded_ = stages_.decompile(std::move(loaded_.lines), loaded_.endRecordRead, s_.jobModel,
                                         target_.ops, w);
            if (!decoded_.ok)
                s_.decompileMsg = decoded_.failure;
            s_.runStage = 3;
            break;
        case 3:
            w.showLabel("Decompiling: Cleaning up program...");
            w.showProgress(700);
            decoded_.lines = stages_.addSpace(std::move(decoded_.lines), w);
            s_.decompileDone = decoded_.ok;
            w.showProgress(900);
            w.showLabel("Decompiling: Creating file...");
            finishRun();
            break;
        default:
            break;
    }
}

void Run::compileFailed(const CompileFailure& failure) {
    s_.compileMsg = failure.what();
    s_.compileLineNumber = failure.line();
    s_.compileDone = false;
}

// Ends the run as well as recording the message, so a caller must return without starting more
// work.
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

void Run::failOutOfMemory() {
    // What the stages hold goes first, so that the failure can be written.
    cleaned_ = {};
    tokens_ = {};
    compiled_ = {};
    loaded_ = {};
    decoded_ = {};
    fail(s_.jobOperation == 1 ? kCompileOutOfMemory : kDecompileOutOfMemory);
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
    // Set before anything is written, so that a tick or cancel let in by a message or by the
    // writing returns at once.
    finishing_ = true;
    // end calls this again, so the callback must bear being called twice.
    if (stopTimer_)
        stopTimer_();
    try {
        if (s_.jobOperation == 1) {
            writeCompileOutput(s_, compiled_);
        } else if (s_.jobOperation == 2) {
            writeDecompileOutput(s_, std::move(decoded_.lines));
        }
    } catch (const std::bad_alloc&) {
        // The result did not fit the memory: its failure takes its place.
        compiled_ = {};
        decoded_ = {};
        loaded_ = {};
        writeOutOfMemory();
    } catch (const std::exception& e) {
        // Other write errors are only shown; the run still ends, and the exit status depends on
        // resultUnwritten alone.
        s_.window.showMessage(e.what());
    }
    compiled_ = {};
    decoded_ = {};
    loaded_ = {};
    end();
}

// Called after finishRun has emptied the products, so the failure is written with no program
// lines. The overflow flag is cleared to leave lack of memory as the recorded reason.
void Run::writeOutOfMemory() {
    try {
        if (s_.jobOperation == 1) {
            s_.compileDone = false;
            s_.compileMsg = kCompileOutOfMemory;
            s_.compileLineNumber = 0;
            writeCompileOutput(s_, compiled_);
        } else if (s_.jobOperation == 2) {
            s_.decompileDone = false;
            s_.lineOverflow = false;
            s_.decompileMsg = kDecompileOutOfMemory;
            writeDecompileOutput(s_, {});
        }
    } catch (const std::exception&) {
        // A second failure is not retried; the flag makes end report status 1.
        s_.resultUnwritten = true;
    }
}

void Run::end() {
    if (ended_)
        return;
    // Set before the callbacks, so a call to end from inside them returns at once.
    ended_ = true;
    if (stopTimer_)
        stopTimer_();
    if (endProcess_)
        endProcess_(s_.resultUnwritten ? 1 : 0);
}

}  // namespace compiler
