// The stages of a run, called one per timer tick by the run (run.h). Each reports through the state:
// its flag (1 = success) and, on a compile failure, compileMsg and compileLineNumber.
#pragma once

#include "progcompiler/lib/CompilerState.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// Compile: source cleaning, tokenizer, syntax check, code generator.
void Clean(CompilerState& state);                            // sets cleanOk
void Token(CompilerState& state);                            // sets tokenOk
void Check(CompilerState& state);                            // sets checkOk
void Compile(CompilerState& state, const OpcodeTable& ops);  // sets generateOk

// Decompile: the decoder and the indentation of its lines.
void Decompile(CompilerState& state, const OpcodeTable& ops);  // sets decompileOk
void AddSpace(CompilerState& state);

}  // namespace compiler
