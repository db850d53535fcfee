// The job file, the input files and the result files of a run, all in the program folder.
#pragma once

#include <string>

#include "progcompiler/lib/CompilerState.h"

namespace compiler {

constexpr const char* kJobFileName = "progcompiler_setup.txt";
constexpr const char* kCompileOutName = "CompileOut.txt";
constexpr const char* kLineCountName = "CompileOut_LineCount.txt";
constexpr const char* kDecompileOutName = "DecompileOut.prg";

constexpr const char* kFailedCompile = "Failed Compile!";
constexpr const char* kFailedDecompile = "FAILED DECOMPILE";
constexpr const char* kNoJobFile = "Could not find configuration file";
constexpr const char* kNoSourceFile = "Could not find .prg file!";
constexpr const char* kNothingToDecompile = "Nothing to decompile!";

// The program folder joined with a file name.
std::string folderPath(const CompilerState& state, const std::string& name);

// The models whose compiled program is binary (records of 8 bytes), and the record size of a
// decompile input: 8, 6 for KVX-44T, 0 for the text form.
bool writesBinaryProgram(const std::string& model);
int binaryInputRecordSize(const std::string& model);

struct JobReadResult {
    bool found = false;  // the job file exists and was read
    std::string error;   // a setting that cannot be used (the firmware version); empty when none
};

// Reads progcompiler_setup.txt into the job fields of state.
JobReadResult ReadCompilerJob(CompilerState& state);
// The same from the text of a job file (found is left false).
JobReadResult applyCompilerJob(CompilerState& state, const std::string& text);

// Reads the source file named by the job into orgProgram: 1 read, -1 not read.
int loadSourceFile(CompilerState& state);

// Reads the compiled program named by the job into compiledLines and sets loadedCount. Returns false
// when the input holds more lines than the compiler writes (lineOverflow is then set and the run must end).
bool loadCompiledFile(CompilerState& state);

// The same from the file's bytes, read as the model's form of compiled program.
bool loadCompiledBytes(CompilerState& state, const std::string& bytes);

// The result files. A failure to write shows its description through the state's message box and
// sets resultUnwritten.
void writeCompileOutput(CompilerState& state);
void writeDecompileOutput(CompilerState& state);

// Writes the bytes as the whole of a result file.
bool writeResultFile(CompilerState& state, const std::string& name, const std::string& bytes);
void writeCompileFailure(CompilerState& state, const std::string& message);    // two lines
void writeDecompileFailure(CompilerState& state, const std::string& message);  // two lines

}  // namespace compiler
