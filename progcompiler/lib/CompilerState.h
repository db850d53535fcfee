// The state of one compile or decompile run, shared by the stages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "progcompiler/lib/LineStore.h"
#include "progcompiler/lib/TokenTable.h"

namespace compiler {

// What the stages see of the window. Every hook may be empty (tests, no window).
struct WindowHooks {
    std::function<void(const std::string&)> label;       // the text of `label`
    std::function<void(std::int32_t)> progress;          // value of `Progress` (maximum 1000)
    std::function<void(std::int32_t)> taskMax;           // maximum of `CurrentTask`
    std::function<void(std::int32_t)> taskValue;         // value of `CurrentTask`
    std::function<void()> yield;                         // let the window system process its events
    std::function<void(const std::string&)> messageBox;  // a message with an OK button
};

// Programs are bounded to this many lines, as the devices' tools have always been.
constexpr std::int32_t kMaxLines = 3000000;
// Compiled lines take the indices 0 to kMaxLines.
constexpr std::int32_t kMaxCompiledLines = kMaxLines + 1;

struct CompilerState {
    // Job (from progcompiler_setup.txt).
    std::string jobModel;
    std::int16_t jobOperation = 0;  // 1 compile, 2 decompile, 0 no OPE line
    std::string jobFile;
    std::int32_t firmwareNumber = 0;
    std::string firmwareSuffix;
    std::string folder;  // the program folder: job, input and result files

    bool lineOverflow = false;
    bool endRecordRead = false;  // a record program's load met its end record
    bool resultUnwritten = false;  // a result file could not be written: the process ends with status 1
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
    std::int32_t decompileOk = 0;  // 1 when the decoder has walked every loaded line
    std::array<std::int32_t, 5> prgStart{-1, -1, -1, -1, -1};
    std::array<std::int32_t, 33> subStart{};

    // The lines between the stages. Each grows with the program, to at most kMaxLines (compiled lines
    // kMaxCompiledLines); a stage empties the lines it has used once the next form of them exists.
    LineStore decompiledLines;
    LineStore compiledLines;
    // Cleaned line k (from 1) is element k - 1: its statement text and the source line it came from.
    LineStore cleanedLines;
    std::vector<std::int32_t> cleanedLineNumbers;
    TokenTable tokens;

    WindowHooks window;

  private:
    mutable std::uint32_t taskCalls_ = 0;

  public:

    CompilerState() { subStart.fill(-1); }

    void setTaskMax(std::int32_t max) const {
        taskCalls_ = 0;
        if (window.taskMax)
            window.taskMax(max);
    }
    // Shows value in `CurrentTask` for the first call after setTaskMax and then every kTaskShowEvery
    // calls: the window redraws at most every 50 ms, and a call per line would cost more than the line.
    void showTask(std::int32_t value) const {
        if (taskCalls_++ % kTaskShowEvery == 0 && window.taskValue)
            window.taskValue(value);
    }
    // Shows item in `CurrentTask` and yields when item is a multiple of 10,000 (0 included).
    void taskItem(std::int32_t item) const {
        showTask(item);
        if (item % 10000 == 0 && window.yield)
            window.yield();
    }
    static constexpr std::uint32_t kTaskShowEvery = 1000;
    void showLabel(const std::string& text) const {
        if (window.label)
            window.label(text);
    }
    void showProgress(std::int32_t value) const {
        if (window.progress)
            window.progress(value);
    }
    void messageBox(const std::string& text) const {
        if (window.messageBox)
            window.messageBox(text);
    }
};

}  // namespace compiler
