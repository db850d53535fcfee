// Fuzz target: arbitrary program text through the compile stages, arbitrary bytes through the
// decompile stages, as the run calls them, and arbitrary job files through the compiler's job reader.
// Byte 0 picks the side (bits 0-1: compile, decompile, job; 3 is a compile too), the firmware (bits 2-6)
// and its suffix (bit 7), byte 1 the model.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "progcompiler/lib/codec.h"
#include "progcompiler/lib/files.h"
#include "progcompiler/lib/opcodes.h"
#include "progcompiler/lib/stages.h"

namespace {

const char* const kModels[] = {"ZRN-HV", "KVX-43",   "KVX-44F",  "KVX-44S", "KVX-44T", "KVX-42",
                               "KVX-41", "KVX-22",   "KVX-21",   "XRL-E1",  "XRL-X2",  "XRL-21",
                               "KVX-90", "ZRN-TC-S", "ZRN-TC-L", "ZRN-GB",  "XRL-C3",  "XRL-X1"};
const std::int32_t kFirmware[] = {0, 155, 156, 178, 217, 218, 331};

enum Side { kCompile, kDecompile, kCompilerJob };

void decompile(compiler::LoadedProgram loaded, const compiler::Target& target) {
    if (loaded.lines.size() < 2)
        return;
    compiler::DecompiledProgram decoded =
        compiler::Decompile(std::move(loaded.lines), loaded.endRecordRead, target.model, target.ops);
    (void)compiler::AddSpace(std::move(decoded.lines));
}

void compile(std::string source, const compiler::Target& target) {
    compiler::CompiledProgram compiled;
    try {
        compiled = compiler::Compile(
            compiler::Check(compiler::Token(compiler::Clean(std::move(source))), target.model), target);
    } catch (const compiler::CompileFailure&) {
        return;
    }
    // What the writer does with the lines, then the decoder on them.
    for (std::size_t k = 0; k < compiled.lines.size(); ++k) {
        try {
            if (auto r = compiler::encodeRecord(std::string(compiled.lines[k])))
                (void)compiler::decodeRecord(*r);
        } catch (const compiler::EncodeError&) {
        }
    }
    decompile(compiler::LoadedProgram{std::move(compiled.lines)}, target);
}

// The compiler's job as the window's load reads it, then the opcode table it selects.
void compilerJob(const std::string& text) {
    compiler::CompilerState s;
    compiler::applyCompilerJob(s, text);
    (void)compiler::selectOpcodeTable(s);
    (void)compiler::binaryInputRecordSize(s.jobModel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    try {
        if ((data[0] & 0x03) == kCompilerJob) {
            compilerJob(bytes);
            return 0;
        }
        compiler::CompilerState s;
        s.jobModel = kModels[data[1] % std::size(kModels)];
        s.firmwareNumber = kFirmware[((data[0] >> 2) & 0x1F) % std::size(kFirmware)];
        if (data[0] & 0x80)
            s.firmwareSuffix = "QZT";
        compiler::Target target;
        target.ops = compiler::selectOpcodeTable(s);
        target.model = s.jobModel;
        target.combinedHome = s.combinedHome;
        if ((data[0] & 0x03) == kDecompile) {
            compiler::LoadedProgram loaded = compiler::loadCompiledBytes(s.jobModel, bytes);
            if (!loaded.overflow)
                decompile(std::move(loaded), target);
            return 0;
        }
        compile(bytes, target);
    } catch (const std::exception&) {
        // A run-time failure of a stage: the run writes it as the failure result.
    }
    return 0;
}
