// The job file, the input files and the result files of a run, all in the program folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/LineStore.h"
#include "progcompiler/lib/compile.h"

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
// A run that ran out of memory (the input far larger than any program).
constexpr const char* kCompileOutOfMemory = "Out of memory! The program is too large to compile.";
constexpr const char* kDecompileOutOfMemory = "Out of memory! The program is too large to decompile.";

// The largest source file a compile reads. A compile takes at most 2,999,999 source lines (the line
// arrays' bound), more than any model's store holds once compiled (the consoles' stores hold at most
// 7650 lines; the KVX-44T's four blocks of 2,097,152 are past the 3,000,001 lines the compiler writes);
// the bound leaves room for 66 bytes a line on average: a statement of five tokens, its indentation and
// a comment. A larger file is refused by its size, unread.
inline constexpr std::size_t kMaxSourceFileBytes = 200000000;

// The program folder joined with a file name.
std::string folderPath(const CompilerState& state, const std::string& name);

// The models whose compiled program is binary (records of 8 bytes), and the record size of a
// decompile input: 8, 6 for KVX-44T, 0 for the text form.
bool writesBinaryProgram(const std::string& model);
int binaryInputRecordSize(const std::string& model);

struct JobReadResult {
    bool found = false;  // the job file exists and was read
    std::string error;   // a setting that cannot be used (the firmware version); empty when none
    std::string unread;  // why the file was not read (larger than any job file); empty when it was
};

// Reads progcompiler_setup.txt into the job fields of state.
JobReadResult ReadCompilerJob(CompilerState& state);
// The same from the text of a job file (found is left false).
JobReadResult applyCompilerJob(CompilerState& state, const std::string& text);

// The source file named by the job, or why it was not read: kNoSourceFile when there is none (or it
// cannot be read), else what it is instead (no regular file, above kMaxSourceFileBytes, too large for
// the memory).
struct SourceFile {
    std::optional<std::string> text;
    std::string failure;
};
SourceFile loadSourceFile(const CompilerState& state);

// The compiled program read for a decompile.
struct LoadedProgram {
    LineStore lines;
    bool endRecordRead = false;  // a record program's load met its end record
    bool overflow = false;       // more lines than the compiler writes: the run must end
    std::string unread;          // why the file was not read (larger than any compiled program)
};

// Reads the compiled program named by the job (no file: no lines).
LoadedProgram loadCompiledFile(const CompilerState& state);

// The same from the file's bytes, read as the model's form of compiled program.
LoadedProgram loadCompiledBytes(const std::string& model, const std::string& bytes,
                                const WindowHooks& window = {});

// The result files: the compiled program when the compile is done, else its failure; the decompiled
// lines when the decompile is done, else its failure. A failure to write shows its description through
// the window's message box and sets resultUnwritten.
void writeCompileOutput(CompilerState& state, const CompiledProgram& program);
void writeDecompileOutput(CompilerState& state, LineStore lines);

// Writes the bytes as the whole of a result file.
bool writeResultFile(CompilerState& state, const std::string& name, const std::string& bytes);
void writeCompileFailure(CompilerState& state, const std::string& message);    // two lines
void writeDecompileFailure(CompilerState& state, const std::string& message);  // two lines

}  // namespace compiler
