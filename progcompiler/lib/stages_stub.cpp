// Stand-ins for stages that are not part of this build. They are weak and live in a library of their
// own that is linked after the compiler's, so a real stage always replaces its stand-in.
#include "progcompiler/lib/stages.h"

namespace compiler {

namespace {
void missingCompileStage(CompilerState& state, std::int32_t& flag, const char* name) {
    flag = 0;
    state.compileMsg = std::string(kStageMissing) + name;
}
}  // namespace

__attribute__((weak)) void Clean(CompilerState& state) {
    missingCompileStage(state, state.cleanOk, "Clean");
}
__attribute__((weak)) void Token(CompilerState& state) {
    missingCompileStage(state, state.tokenOk, "Token");
}
__attribute__((weak)) void Check(CompilerState& state) {
    missingCompileStage(state, state.checkOk, "Check");
}
__attribute__((weak)) void Compile(CompilerState& state, const OpcodeTable&) {
    missingCompileStage(state, state.generateOk, "Compile");
}
__attribute__((weak)) void Decompile(CompilerState& state, const OpcodeTable&) {
    state.decompileOk = 0;
    state.decompileMsg = std::string(kStageMissing) + "Decompile";
}
__attribute__((weak)) void AddSpace(CompilerState&) {}

}  // namespace compiler
