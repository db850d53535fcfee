/*
 * Carries a run's data between the program folder and memory: the job's settings go into the
 * shared CompilerState, the input becomes a string or a LineStore, and results go back out as
 * files. The job must be applied first, because the loaders take the input's name, and the
 * compiled form its layout, from that state. Compiled programs are plain text lines or fixed-size
 * records, chosen by model on both the reading and the writing side. Output is built whole in
 * memory and then handed to writeResultFile. Input problems come back as text in the returned
 * structs, while a failed write sets a flag in the state.
 */
#include "progcompiler/lib/files.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include <unistd.h>

#include "common/core/JobFiles.h"
#include "platform/TextFile.h"
#include "progcompiler/lib/codec.h"

namespace compiler {

std::string folderPath(const CompilerState& state, const std::string& name) {
    return state.folder + "/" + name;
}

bool writesBinaryProgram(const std::string& model) {
    return model == "KVX-44F" || model == "KVX-44S";
}

// The 8 is the stride of what appendRecord writes, six instruction bytes with CR LF; 6 is the same
// record without a line end. KVX-44T is read as records although writesBinaryProgram is false for
// it, so its own compile output takes the text form.
int binaryInputRecordSize(const std::string& model) {
    if (writesBinaryProgram(model))
        return 8;
    return model == "KVX-44T" ? 6 : 0;
}

bool writeResultFile(CompilerState& state, const std::string& name, const std::string& bytes) {
    const std::string path = folderPath(state, name);
    std::string error;
    if (platform::writeFileAtomic(path, bytes, &error))
        return true;
    // No function here resets this flag, so one failed write marks the whole run even when a later
    // file is written.
    state.resultUnwritten = true;
    state.window.showMessage("Could not write " + path + ": " + error);
    return false;
}

namespace {
// The line count belongs to the program of CompileOut.txt: it goes before that file is written, so a
// failure (or a program whose count is not written) never stands beside an earlier run's count.
void removeLineCount(const CompilerState& state) {
    ::unlink(folderPath(state, kLineCountName).c_str());  // a file only, never a folder
}

// What the job's input file is instead of a regular file; empty when it is one or names nothing (or
// the job names none: the folder itself is no input).
std::string notAFile(const CompilerState& state, const std::string& path) {
    return state.jobFile.empty() ? std::string() : compileDecompile::NotRegularFileText(path);
}
}  // namespace

void writeCompileFailure(CompilerState& state, const std::string& message) {
    removeLineCount(state);
    writeResultFile(state, kCompileOutName, platform::joinLinesCRLF({kFailedCompile, message}));
}

void writeDecompileFailure(CompilerState& state, const std::string& message) {
    writeResultFile(state, kDecompileOutName, platform::joinLinesCRLF({kFailedDecompile, message}));
}

JobReadResult ReadCompilerJob(CompilerState& state) {
    JobReadResult result;
    const compileDecompile::JobFileText file = compileDecompile::ReadJobFileText(folderPath(state, kJobFileName));
    if (file.found && file.unread.empty())
        result = applyCompilerJob(state, file.text);
    // Set after the settings are applied, because that assignment replaces the whole result and
    // applyCompilerJob leaves found false.
    result.found = file.found;
    result.unread = file.unread;
    return result;
}

JobReadResult applyCompilerJob(CompilerState& state, const std::string& text) {
    JobReadResult result;
    std::string version;
    bool haveVersion = false;
    for (const auto& line : platform::splitLinesCR(text)) {
        if (line.empty())
            continue;
        // The key is the first three characters, the fourth is skipped whatever it is, and the
        // value starts at the fifth: "MOD=KVX-44F" gives "MOD" and "KVX-44F". A line of three or
        // four characters gives an empty value, unknown keys are ignored, and a repeated key
        // overwrites the earlier one.
        const std::string key = line.substr(0, 3);
        const std::string value = line.size() >= 5 ? line.substr(4) : std::string();
        if (key == "MOD") {
            state.jobModel = value;
        } else if (key == "OPE") {
            // Only the exact text "COMPILE" selects 1; any other value, even an empty one, selects
            // 2.
            state.jobOperation = value == "COMPILE" ? 1 : 2;
        } else if (key == "FIL") {
            state.jobFile = value;
        } else if (key == "VER") {
            version = value;
            haveVersion = true;
        }
    }
    if (haveVersion) {
        // The number is the first three characters without their outer blanks and the suffix is
        // everything from the fourth on: "12 B" gives 12 and "B", "105" gives 105 and leaves the
        // suffix as it was. When the digits are no number, firmwareNumber keeps its value and the
        // error is set, but a suffix is still taken.
        std::string digits = version.substr(0, 3);
        while (!digits.empty() && digits.back() == ' ')
            digits.pop_back();
        while (!digits.empty() && digits.front() == ' ')
            digits.erase(0, 1);
        const auto number = parseInt32(digits);
        if (number) {
            state.firmwareNumber = *number;
        } else {
            result.error = "Invalid firmware version: " + version;
        }
        if (version.size() >= 4)
            state.firmwareSuffix = version.substr(3);
    }
    return result;
}

// Text and failure exclude each other: the failure is set before each step that can end the load
// and is cleared only once the text has been moved in.
SourceFile loadSourceFile(const CompilerState& state) {
    SourceFile source;
    const std::string path = folderPath(state, state.jobFile);
    source.failure = notAFile(state, path);
    if (!source.failure.empty())
        return source;
    // Stands for the unusable file and also for a read that ends neither in Read nor in TooLarge.
    source.failure = kNoSourceFile;
    if (!fileUsable(path))
        return source;
    try {
        platform::BoundedRead file = platform::readFileBounded(path, kMaxSourceFileBytes);
        if (file.result == platform::BoundedRead::TooLarge) {
            source.failure = compileDecompile::FileTooLargeText(path, kMaxSourceFileBytes, "program source");
        } else if (file.result == platform::BoundedRead::Read) {
            source.text = std::move(file.bytes);
            source.failure.clear();
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory during the read becomes an ordinary failure text, so the caller
        // needs no handler for it.
        source.failure = kCompileOutOfMemory;
    }
    return source;
}

namespace {

// Stores one loaded line; false once more than `limit` lines were met.
bool storeLoaded(LoadedProgram& program, std::string_view line, std::int64_t limit) {
    // The line is stored before the count is checked, so a store that overflowed holds limit + 1
    // lines.
    program.lines.push_back(line);
    if (static_cast<std::int64_t>(program.lines.size()) > limit) {
        program.overflow = true;
        return false;
    }
    return true;
}

void loadTextProgram(LoadedProgram& program, const std::string& bytes, const WindowHooks& window) {
    // Each CR ends a line and every LF is dropped; text after the last CR is no line of the program
    // (an upload ends every line with CR LF). The lines go straight from the bytes into the store.
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    // Every file the compiler writes: its compiled lines and the empty last line.
    const std::int64_t limit = std::int64_t{kMaxCompiledLines} + 1;
    // The reservation stops at limit + 1, the most lines storeLoaded can add, so a file full of
    // CRs does not claim room for each of them.
    program.lines.reserve(std::min<std::size_t>(lines, static_cast<std::size_t>(limit) + 1), bytes.size());
    window.setTaskMax(static_cast<std::int32_t>(std::min<std::size_t>(lines, INT32_MAX)));
    std::string withoutLf;
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines; ++i) {
        window.taskItem(static_cast<std::int32_t>(i));
        // The search always succeeds, since the loop runs once per CR counted above. For
        // "A\r\nB\r\n" the slices are "A" and "\nB", which becomes "B" below; the last LF follows
        // the final CR and is left out.
        const std::size_t end = bytes.find('\r', start);
        std::string_view line(bytes.data() + start, end - start);
        // Only a line that contains an LF is rebuilt in the shared buffer; any other is a view
        // straight into the bytes. A view of the buffer holds only until the next such line clears
        // it.
        if (line.find('\n') != std::string_view::npos) {
            withoutLf.clear();
            std::copy_if(line.begin(), line.end(), std::back_inserter(withoutLf),
                         [](char c) { return c != '\n'; });
            line = withoutLf;
        }
        if (!storeLoaded(program, line, limit))
            return;
        start = end + 1;
    }
}

void loadBinaryProgram(LoadedProgram& program, const std::string& bytes, std::size_t recordSize,
                       const WindowHooks& window) {
    window.setTaskMax(static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX)));
    std::size_t record = 0;
    // A record needs its six instruction bytes; a shorter rest is no record.
    for (std::size_t p = 0; p + 6 <= bytes.size(); p += recordSize, ++record) {
        window.showTask(static_cast<std::int32_t>(p));
        if (record % 10000 == 0)
            window.letEventsRun();
        // The end record, or six blanks: a store line never written.
        if (bytes.compare(p, 6, "      ") == 0)
            break;
        const std::string text = decodeRecord(reinterpret_cast<const std::uint8_t*>(bytes.data() + p));
        if (!text.empty() && text[0] == '$') {
            program.endRecordRead = true;
            break;
        }
        // Records 0 to 35 are the address headers that binaryProgram puts first, so the first
        // program line is record 36. The end tests above come before this skip and also apply
        // among the headers. The limit has no extra one, because the record form has no empty last
        // line.
        if (record > 35 && !storeLoaded(program, text, kMaxCompiledLines))
            return;
    }
}

}  // namespace

LoadedProgram loadCompiledFile(const CompilerState& state) {
    const std::string path = folderPath(state, state.jobFile);
    if (std::string unread = notAFile(state, path); !unread.empty()) {
        LoadedProgram refused;
        refused.unread = std::move(unread);
        return refused;
    }
    // A missing or unreadable file gives an empty program with no reason in unread, unlike an
    // oversized one. Running out of memory is not caught here and passes to the caller.
    if (!fileUsable(path))
        return {};
    platform::BoundedRead file = platform::readFileBounded(path, compileDecompile::kMaxCompiledFileBytes);
    if (file.result == platform::BoundedRead::TooLarge) {
        LoadedProgram refused;
        refused.unread = compileDecompile::FileTooLargeText(path, compileDecompile::kMaxCompiledFileBytes,
                                                            "compiled program");
        return refused;
    }
    if (file.result != platform::BoundedRead::Read)
        return {};
    return loadCompiledBytes(state.jobModel, file.bytes, state.window);
}

LoadedProgram loadCompiledBytes(const std::string& model, const std::string& bytes,
                                const WindowHooks& window) {
    LoadedProgram program;
    const int recordSize = binaryInputRecordSize(model);
    // A size of 0 means the text form, not an empty record.
    if (recordSize)
        loadBinaryProgram(program, bytes, static_cast<std::size_t>(recordSize), window);
    else
        loadTextProgram(program, bytes, window);
    return program;
}

namespace {

void appendRecord(std::string& out, const std::uint8_t* bytes) {
    // Appended by length, so zero bytes inside a record are kept.
    out.append(reinterpret_cast<const char*>(bytes), 6);
    out += "\r\n";
}

void appendAddressHeader(std::string& out, char kind, int number, std::int32_t address) {
    // The address is stored as its low three bytes, lowest first: 70000 becomes 112, 17, 1. The
    // unsigned cast gives a negative address a defined pattern, so -1 becomes 255, 255, 255.
    const auto a = static_cast<std::uint32_t>(address);
    const std::uint8_t record[6] = {'^',
                                    static_cast<std::uint8_t>(kind),
                                    static_cast<std::uint8_t>(number),
                                    static_cast<std::uint8_t>(a),
                                    static_cast<std::uint8_t>(a >> 8),
                                    static_cast<std::uint8_t>(a >> 16)};
    appendRecord(out, record);
}

// The binary program: 36 address headers, one record per line, the end record. Throws EncodeError.
std::string binaryProgram(const CompiledProgram& program, const WindowHooks& window, std::int32_t& records) {
    const auto count = static_cast<std::int32_t>(program.lines.size());
    std::string out;
    out.reserve(8 * (36 + static_cast<std::size_t>(count) + 1));
    for (int n = 0; n < 4; ++n)
        appendAddressHeader(out, 'P', n, program.prgStart[n]);
    for (int n = 0; n < 32; ++n)
        appendAddressHeader(out, 'S', n, program.subStart[n]);
    // The count covers the headers and the lines but not the end record: ten lines give 46. The
    // text form counts its empty last line instead, so ten lines give 11.
    records = 36;
    for (std::int32_t k = 0; k < count; ++k) {
        window.taskItem(k);
        const auto record = encodeRecord(std::string(program.lines[k]));
        // The exception drops the partly built program, so none of it reaches the file. The line
        // in the message counts from 0.
        if (!record)
            throw EncodeError("Empty instruction at line " + std::to_string(k));
        appendRecord(out, record->data());
        ++records;
    }
    const std::uint8_t end[6] = {'$', '$', '$', '$', '$', '$'};
    appendRecord(out, end);
    return out;
}

std::string textProgram(const CompiledProgram& program, const WindowHooks& window, std::int32_t& records) {
    const auto count = static_cast<std::int32_t>(program.lines.size());
    std::string out;
    // Every line's characters (a replaced jump line can leave a few unused ones behind) and its CR LF.
    out.reserve(program.lines.characters() + 2 * (static_cast<std::size_t>(count) + 1));
    // Runs one step past the last line to write the empty one, which is why loadTextProgram
    // accepts one line more than kMaxCompiledLines.
    for (std::int32_t k = 0; k <= count; ++k) {
        window.taskItem(k);
        if (k < count)
            out += program.lines[k];
        out += "\r\n";
    }
    records = count + 1;
    return out;
}

}  // namespace

void writeCompileOutput(CompilerState& state, const CompiledProgram& compiled) {
    state.window.showLabel("Compiling: Creating file...");
    removeLineCount(state);
    // Captures by reference and so reads the message and line number when called; the EncodeError
    // handler must update the state before calling it.
    const auto writeFailure = [&] {
        writeResultFile(state, kCompileOutName,
                        platform::joinLinesCRLF({kFailedCompile, state.compileMsg,
                                                 "Line: " + std::to_string(state.compileLineNumber)}));
    };
    if (!state.compileDone) {
        writeFailure();
        return;
    }
    state.window.setTaskMax(static_cast<std::int32_t>(compiled.lines.size()));
    std::int32_t records = 0;
    std::string program;
    try {
        program = writesBinaryProgram(state.jobModel) ? binaryProgram(compiled, state.window, records)
                                                      : textProgram(compiled, state.window, records);
    } catch (const EncodeError& e) {
        // The compile fails: the failure text replaces the program.
        state.window.showMessage(e.what());
        // The caller's state must agree with the file, which now holds a failure although the
        // compile itself had finished.
        state.compileDone = false;
        state.compileMsg = e.what();
        state.compileLineNumber = 0;
        writeFailure();
        return;
    }
    // Without a written program no count is written either, and the earlier one is already gone.
    if (!writeResultFile(state, kCompileOutName, program))
        return;
    state.window.showProgress(1000);
    writeResultFile(state, kLineCountName, platform::joinLinesCRLF({std::to_string(records)}));
}

void writeDecompileOutput(CompilerState& state, LineStore lines) {
    // On failure the lines passed in are ignored and only the failure text is written, with a
    // third line when the line limit was exceeded.
    if (!state.decompileDone) {
        std::vector<std::string> failure{kFailedDecompile, state.decompileMsg};
        if (state.lineOverflow) {
            failure.push_back("Line overflow! Compiled lines has exceeded: " + std::to_string(kMaxLines));
        }
        writeResultFile(state, kDecompileOutName, platform::joinLinesCRLF(failure));
        return;
    }
    const auto count = static_cast<std::int32_t>(lines.size());
    state.window.setTaskMax(count);
    std::string out;
    out.reserve(lines.characters() + 2 * (static_cast<std::size_t>(count) + 1));
    // Ends with an empty line as textProgram does, so a result without lines is a single CR LF.
    for (std::int32_t k = 0; k <= count; ++k) {
        state.window.taskItem(k);
        if (k < count)
            out += lines[k];
        out += "\r\n";
    }
    lines.clear();  // the file's bytes hold them now
    writeResultFile(state, kDecompileOutName, out);
}

}  // namespace compiler
