/*
 * Prepares text files for separately started batch programs, runs those programs and interprets
 * the files they leave. A job goes through RemoveResultFile, WriteJobFile, ShellAndWait and then
 * ReadResultFile; the result file carries the outcome, since the start reports only whether the
 * program ran. InputLines is the common line splitter, so results, error lines and line counts
 * follow the same line-end rules. The replaceable program starter is the one piece of state that
 * lasts between calls.
 */
#include "common/core/JobFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/core/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"

namespace compileDecompile {

namespace {

// Holds the one replacement starter for the process. It begins empty, and ShellAndWait takes empty
// as the sign to use the platform's start.
ProgramStarter& starter() {
    static ProgramStarter s;
    return s;
}

std::string missingFileText(const std::string& path) {
    return "File " + path + " does not exist!";
}

// Turns the empty result of ReadInputLines into an exception, for callers that have no use for a
// missing file.
std::vector<std::string> requireLines(const std::string& path) {
    std::optional<std::vector<std::string>> lines = ReadInputLines(path);
    if (!lines)
        throw std::runtime_error(platform::fileExists(path) ? path + ": " + std::strerror(errno)
                                                            : missingFileText(path));
    return *lines;
}

}  // namespace

std::string JobPath(const std::string& name) {
    return platform::ExeFolder() + "/" + name;
}

std::string FileTooLargeText(const std::string& path, std::size_t bound, const std::string& what) {
    return "File " + path + " is larger than " + std::to_string(bound) + " bytes, more than any " + what +
           ": it was not read.";
}

std::string NotRegularFileText(const std::string& path, const std::string& named) {
    const std::string kind = platform::notRegularFileKind(path);
    if (kind.empty())
        return {};
    // The generic kind is left out here because the sentence already ends with the same words; a
    // specific kind is put in front of them.
    const std::string what = kind == "not a regular file" ? "" : kind + ", ";
    return "File " + named + " is " + what + "not a regular file: it was not read.";
}

std::string NotRegularFileText(const std::string& path) {
    return NotRegularFileText(path, path);
}

JobFileText ReadJobFileText(const std::string& path) {
    JobFileText job;
    if (path.find('*') != std::string::npos)
        return job;
    // The kind of file is settled before any read, because opening a FIFO can block until
    // something writes to it.
    job.unread = NotRegularFileText(path);
    if (!job.unread.empty()) {
        // The path does exist, so found is set along with the reason; a caller must look at unread
        // before it uses text.
        job.found = true;
        return job;
    }
    if (!platform::fileExists(path))
        return job;
    platform::BoundedRead file = platform::readFileBounded(path, kMaxJobFileBytes);
    if (file.result == platform::BoundedRead::TooLarge) {
        job.found = true;
        job.unread = FileTooLargeText(path, kMaxJobFileBytes, "job file");
    } else if (file.result == platform::BoundedRead::Read) {
        job.found = true;
        job.text = std::move(file.bytes);
    }
    return job;
}

std::vector<std::string> InputLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            continue;
        }
        lines.push_back(std::move(line));
        // A moved-from string has an unspecified value, so clear() is needed before the next line
        // is collected.
        line.clear();
        // Skips the LF of a CR LF pair, which would otherwise begin the next line. "a" CR LF "b"
        // gives "a" and "b".
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    // Only a non-empty remainder is added, so a file ending in CR LF gets no extra empty line.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::optional<std::vector<std::string>> ReadInputLines(const std::string& path) {
    const std::optional<std::string> bytes = platform::readFile(path);
    if (!bytes)
        return std::nullopt;
    return InputLines(*bytes);
}

std::string ProgramFileBytes(const std::string& text) {
    std::string walked = text;
    if (!walked.empty() && walked.back() != '\n')
        walked += "\r\n";
    // Characters after the last CR are not written (a text ending in a bare LF).
    return platform::joinLinesCRLF(platform::completeLinesCR(walked));
}

void WriteJobBytes(const std::string& name, const std::string& bytes) {
    const std::string path = JobPath(name);
    if (!platform::writeFileAtomic(path, bytes))
        throw std::runtime_error("Path not found: " + path);
}

void WriteJobFile(const std::string& name, const std::vector<std::string>& lines) {
    WriteJobBytes(name, platform::joinLinesCRLF(lines));
}

void RemoveResultFile(const std::string& name) {
    const std::string path = JobPath(name);
    // Removing a file that is not there also fails, and that is accepted; the error is raised only
    // when the file is still present afterwards.
    if (std::remove(path.c_str()) != 0 && platform::fileExists(path))
        throw std::runtime_error(path + ": " + std::strerror(errno));
}

void ShellAndWait(const std::string& program) {
    const std::string path = JobPath(program);
    // The platform start gets the job folder as its last argument, while a replacement gets the
    // path alone.
    const bool started =
        starter() ? starter()(path) : platform::ShellAndWait(path, {}, platform::ExeFolder());
    if (!started)
        throw std::runtime_error("File not found: " + path);
}

void setProgramStarter(ProgramStarter s) {
    starter() = std::move(s);
}

bool IsFailureLine(const std::string& line) {
    // Only these two spellings count; "failed" in lower case does not mark a failure.
    return line.find("FAILED") != std::string::npos || line.find("Failed") != std::string::npos;
}

ResultCheck ReadResultFile(const std::string& path) {
    const std::optional<std::vector<std::string>> lines = ReadInputLines(path);
    if (!lines)
        return {false, missingFileText(path) + "\r\n", {}};
    // Only the first line decides. "Failed" further down leaves the result a success, and the
    // empty() test must come first because front() needs a line.
    if (lines->empty() || !IsFailureLine(lines->front()))
        return {true, {}, *lines};
    return {false, platform::joinLinesCRLF(*lines), *lines};
}

bool NamesLinkFailure(const ResultCheck& result) {
    if (result.success)
        return false;
    static constexpr const char* kLinkFailures[] = {kNoUsbDevice, kNoSerialPort, kNoSocket,  kSocketLost,
                                                    kPortFailure, kNoReply,      kNoResponse};
    // Starts at the second line, since the first holds the failure mark and the reasons follow it.
    // The result for a missing file has no lines, so it names no link failure.
    for (std::size_t i = 1; i < result.lines.size(); ++i) {
        for (const char* failure : kLinkFailures) {
            // rfind with position 0 is a prefix test, so a reason may go on after the known words,
            // as kNoReply does with the command.
            if (result.lines[i].rfind(failure, 0) == 0)
                return true;
        }
    }
    return false;
}

std::int32_t GetErrorLine() {
    std::string kept;
    for (const std::string& line : requireLines(JobPath(kCompileOut))) {
        // Each match replaces the one before, so the last one wins. "Line: 12" gives "12"; a line
        // of six characters or fewer gives an empty text, which the conversion refuses.
        if (line.find("Line") != std::string::npos)
            kept = line.size() > 6 ? line.substr(6) : std::string();
    }
    return numbers::requireInt32(kept);
}

std::int32_t CountCompiledLines() {
    return static_cast<std::int32_t>(requireLines(JobPath(kCompileOut)).size()) - 1;
}

std::optional<TextSelection> LineSelection(const std::string& text, std::int32_t n) {
    if (n < 1)
        return std::nullopt;
    // The added CR closes a last line that has no line end of its own, so it can be selected like
    // the others.
    const std::string walked = text + '\r';
    std::int64_t line = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < walked.size(); ++i) {
        if (walked[i] != '\r') {
            ++count;
            continue;
        }
        if (++line == n)
            return TextSelection{static_cast<std::int64_t>(i) - count, count};
        count = 0;
    }
    return std::nullopt;
}

std::vector<std::string> LoaderJobLines(LoaderJob job, const LoaderJobValues& v) {
    const std::string lin = "LIN:" + v.CodeSpaceLines;
    const std::string com = v.usb ? "COM:USB" : "COM:SERIAL";
    const std::string dev = "DEV:" + v.DeviceAddress;
    const std::string por = "POR:" + numbers::plainText(v.SerialPortNumber);
    const std::string bau = "BAU:" + v.SerialBaud;
    const std::string fil = "FIL:CompileOut.txt";
    const std::string mod = "MOD:" + v.ModelName;
    switch (job) {
        case LoaderJob::Clear:
            return {lin, com, dev, por, bau, "OPE:CLEAR", fil, mod};
        case LoaderJob::Upload:
            return {lin, com, dev, por, bau, "OPE:UPLOAD", fil, mod};
        case LoaderJob::Download:
            break;
    }
    // A download puts the device address after the port and baud lines, whereas the other two jobs
    // put it before them; keep both orders when adding a line.
    return {lin, com, por, bau, dev, "OPE:DOWNLOAD", fil, mod};
}

std::vector<std::string> CompilerJobLines(bool compile, const std::string& model) {
    if (compile)
        return {"MOD:" + model, "OPE:COMPILE", std::string("FIL:") + kProgramFile};
    return {"MOD:" + model, "OPE:DECOMPILE", std::string("FIL:") + kUploadOut};
}

}  // namespace compileDecompile
