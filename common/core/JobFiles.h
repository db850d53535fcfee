// The console side of the compiler and loader jobs without windows: the job folder, job and result
// files, the program start, and the text work of the line count, the error line and the highlight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace compileDecompile {

// Files of the job folder (the EXE folder beside the console).
inline constexpr const char* kCompilerProgram = "progcompiler";
inline constexpr const char* kLoaderProgram = "progloader";
inline constexpr const char* kCompilerJobFile = "progcompiler_setup.txt";
inline constexpr const char* kLoaderJobFile = "progloader_setup.txt";
inline constexpr const char* kProgramFile = "Program.prg";
inline constexpr const char* kCompileOut = "CompileOut.txt";
inline constexpr const char* kDownloadOut = "DownloadOut.txt";
inline constexpr const char* kUploadOut = "UploadOut.txt";
inline constexpr const char* kDecompileOut = "DecompileOut.prg";

// The path of a file of the job folder.
std::string JobPath(const std::string& name);

// The bounds the batch programs read their files up to, each fitting its form: a job file is a few
// short lines; a compiled program is at most 3,000,001 lines of about twenty bytes (or as many
// records), and the bound leaves room for lines of 32 bytes.
inline constexpr std::size_t kMaxJobFileBytes = 65536;
inline constexpr std::size_t kMaxCompiledFileBytes = 100000000;
// The failure text of a file above its bound: "File <path> is larger than <bound> bytes, more than
// any <what>: it was not read."
std::string FileTooLargeText(const std::string& path, std::size_t bound, const std::string& what);
// The failure text of a path that exists but is no regular file (a folder, a FIFO, a device): "File
// <path> is a FIFO, not a regular file: it was not read."; empty when the path names a regular file or
// nothing (the program's own text for a missing file holds then). `named`: the path as the text shows it.
std::string NotRegularFileText(const std::string& path, const std::string& named);
std::string NotRegularFileText(const std::string& path);
// A batch program's job file as read: found when it exists, its text when it is no larger than
// kMaxJobFileBytes; a larger one, or one that is no regular file, is not read and `unread` says why. A
// path holding "*" names none.
struct JobFileText {
    bool found = false;
    std::string text;
    std::string unread;
};
JobFileText ReadJobFileText(const std::string& path);

// A text file's lines as a line-by-line reader gives them: a line ends at CR or CR LF, the line end
// is not part of it, an LF that does not follow a CR stays inside the line, and a last line without
// a line end counts too.
std::vector<std::string> InputLines(const std::string& bytes);
// The lines of a file; nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadInputLines(const std::string& path);

// The bytes a program text (CR LF text) is written as, into Program.prg and into program files:
// CR LF is appended unless the text ends with LF, every CR ends a line, every LF is dropped. An empty
// text gives an empty file.
std::string ProgramFileBytes(const std::string& text);

// Writes a file of the job folder whole, each line followed by CR LF; throws std::runtime_error with
// the failure's description when it cannot be written.
void WriteJobFile(const std::string& name, const std::vector<std::string>& lines);
void WriteJobBytes(const std::string& name, const std::string& bytes);
// Removes a result file of the job folder before the job that writes it, so that no earlier result
// is taken for the new one.
void RemoveResultFile(const std::string& name);

// Starts a batch program of the job folder and returns when its process has ended; throws
// std::runtime_error when it cannot be started. The exit code is not used.
void ShellAndWait(const std::string& program);
// Tests replace the program start (it gets the program's path; false: it could not start); an empty
// function restores the real one.
using ProgramStarter = std::function<bool(const std::string& path)>;
void setProgramStarter(ProgramStarter starter);

// What a result file says: success with the file's lines, or failure with the text to show (every
// line followed by CR LF). A first line holding "FAILED" or "Failed" is a failure; an empty file is a
// success; a missing or unreadable file is a failure too.
struct ResultCheck {
    bool success = false;
    std::string failureText;
    std::vector<std::string> lines;
};
ResultCheck ReadResultFile(const std::string& path);
// The first line of a result file that marks it as a failure.
bool IsFailureLine(const std::string& line);

// The loader's reasons for a link it could not have or lost (a reason line starts with one of them).
inline constexpr const char* kNoUsbDevice = "Could not find USB device!";
inline constexpr const char* kNoSerialPort = "Could not open serial port!";
inline constexpr const char* kNoSocket = "Could not open TCP/IP socket!";
inline constexpr const char* kSocketLost = "TCP/IP connection lost during the transfer";
inline constexpr const char* kPortFailure = "Communication Error!";
inline constexpr const char* kNoReply = "No Reply to Command: ";
inline constexpr const char* kNoResponse = "No Response!";
// A failed loader result whose reason names the link's failure (above): it tells the user the link
// was lost. A Cancel, a refused program or a file failure does not.
bool NamesLinkFailure(const ResultCheck& result);

// The failing source line from CompileOut.txt: the text from the 7th character of the last line
// holding "Line", as a whole number. Throws std::invalid_argument / std::overflow_error with the
// conversion's description when there is none or it is not a number.
std::int32_t GetErrorLine();

// The number of lines of CompileOut.txt minus one (the compiler ends it with an empty line); throws
// std::runtime_error when the file cannot be read.
std::int32_t CountCompiledLines();

// The selection of line n (from 1) of a CR LF text, counted in that text: line 1 from the first
// character without its line end, a later line from the LF before it up to its last character.
// Nothing for a line 0, a negative line or a line past the end.
struct TextSelection {
    std::int64_t start = 0;
    std::int64_t length = 0;
    bool operator==(const TextSelection&) const = default;
};
std::optional<TextSelection> LineSelection(const std::string& text, std::int32_t n);

// The job files of the first console, which the serial consoles write the same way.
enum class LoaderJob { Clear, Upload, Download };
struct LoaderJobValues {
    std::string CodeSpaceLines;
    bool usb = false;  // "COM:USB", else "COM:SERIAL"
    std::string DeviceAddress;
    int SerialPortNumber = 0;
    std::string SerialBaud;
    std::string ModelName;
};
std::vector<std::string> LoaderJobLines(LoaderJob job, const LoaderJobValues& values);
// "MOD:", "OPE:COMPILE" or "OPE:DECOMPILE", "FIL:Program.prg" or "FIL:UploadOut.txt".
std::vector<std::string> CompilerJobLines(bool compile, const std::string& model);

}  // namespace compileDecompile
