#include "DownloadRun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "common/core/JobFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"

namespace progloader {

using namespace modVeltrunic;

namespace {
constexpr long long kMaxLines = 3000000;
const std::string kSixSpaces = "      ";

// The lines of a failed compile's result, as a failure line quotes them.
std::string FailureLines(const std::string& bytes) {
    std::string out;
    const std::vector<std::string> lines = compileDecompile::InputLines(bytes.substr(0, 1000));
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        if (lines[i].empty())
            continue;
        out += (out.empty() ? "" : " / ") + Quoted(lines[i]);
    }
    return out;
}

// A text line the device would store as an empty one: nothing, or spaces only (its control bytes are
// dropped as it is read).
bool IsBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// The compiler's failure result instead of a program: its first line says so, in text and record
// form alike.
bool HoldsFailedCompile(const std::string& bytes) {
    const std::string head = bytes.substr(0, 1000);
    return compileDecompile::IsFailureLine(head.substr(0, head.find_first_of("\r\n")));
}
}  // namespace

DownloadRun::DownloadRun(RunHost& host, const LoaderJob& job, LoaderLink& link,
                         platform::SerialControl& serial, platform::WinsockControl& socket)
    : LoaderRun(host, job, link, serial, socket, UsbWindow::Download) {}

void DownloadRun::start() {
    DownloadLines_.clear();
    LineCount = 0;
    firstBlank_ = -1;
    flash_index = 0;
    EraseStep = 1;
    downloadStep = 1;
    display_.progressMax = 1000;
}

void DownloadRun::step() {
    if (job_.EraseRequested) {
        eraseStep();
    } else if (downloadStep == 1) {
        downloadStep1();
    } else if (downloadStep == 2) {
        downloadStep2();
    } else {
        waitForQueue();
    }
}

bool DownloadRun::writeResult() {
    const bool written = downloadDone()
                             ? WriteResultFile("DownloadOut.txt", {"DOWNLOAD SUCCESS!"})
                             : WriteResultFile("DownloadOut.txt", {"DOWNLOAD FAILED!", LastErrorText()});
    DownloadLines_.clear();
    DownloadLines_.shrink_to_fit();
    return written;
}

bool DownloadRun::writeLines(long long first, long long count, const std::function<std::string(long long)>& codeOf) {
    if (onEthernet()) {
        // Each command is made as it goes out: a run of any length holds none of them ahead.
        queue_.QueueFrom(Ethernet::kKindDownload, [first, codeOf](std::int32_t position) {
            const long long n = first + position - 1;
            return "SA" + std::to_string(n) + "=" + codeOf(n);
        });
        flash_index += count;
        queue_.StartNetQueue(static_cast<std::int32_t>(std::min<long long>(count + 1, INT32_MAX)));
        return true;
    }
    for (long long n = first; n < first + count; ++n) {
        if (n % 100 == 0 && !yieldNow())
            return false;
        std::string reply;
        if (!sendCommand("SA" + std::to_string(n) + "=" + codeOf(n), reply))
            return false;
        ++flash_index;
        display_.currentTask = flash_index;  // shown with the next command
    }
    return true;
}

void DownloadRun::sendQueuedLine(long long yieldOn) {
    if (!sendQueued())
        return;
    if (yieldOn % 100 == 0 && !yieldNow())
        return;
    if (display_.currentTask < display_.currentTaskMax)
        setCurrentTask(display_.currentTask + 1);
}

void DownloadRun::waitForQueue() {
    if (queue_.running()) {
        sendQueuedLine(display_.currentTask);
        return;
    }
    display_.progress = 1000;
    show();
    finish(true);
}

void DownloadRun::setCurrentTask(long long value) {
    display_.currentTask = value;
    show();
}

void DownloadRun::eraseStep() {
    if (EraseStep == 1) {
        if (job_.CodeSpaceLines < 1) {
            LastErrorText() =
                "Nothing to erase: the capacity is " + std::to_string(job_.CodeSpaceLines) + " lines.";
            finish(false);
            return;
        }
        display_.label = "Erasing flash memory...";
        PageEnd_ = job_.CodeSpaceLines - 1;
        display_.currentTaskMax = job_.CodeSpaceLines;
        display_.progress = 500;
        flash_index = 0;
        show();
        EraseStep = 2;
    } else if (EraseStep == 2) {
        const std::string fill = ReadsBinaryRecords(job_.ModelName) ? kSixSpaces : std::string();
        if (!writeLines(0, job_.CodeSpaceLines, [fill](long long) { return fill; }))
            return;
        EraseStep = 3;
    } else {
        waitForQueue();
    }
}

long long DownloadRun::ComputePageEnd(long long count, std::int32_t capacity, int pageSize) {
    // The first page end at or after the last line, among the pages the capacity holds (rounded, halves
    // to even); the fill never goes past the capacity, also when no whole page fits it.
    const long long pages = std::llrint(static_cast<double>(capacity) / pageSize);
    const long long page = (std::max(count, 0LL) + pageSize - 1) / pageSize;
    if (page > pages)
        return capacity - 1LL;
    return std::min(page * pageSize - 1, capacity - 1LL);
}

void DownloadRun::downloadStep1() {
    display_.label = "Loading file...";
    display_.progress = 200;
    show();
    if (LoadDownloadFile() != 0) {
        finish(false);
        return;
    }
    display_.progress = 600;
    totalLine = LineCount - 1;
    // Binary records are all written; a text file's blank lines at its end are not (the compiler leaves
    // one empty last line, editors and copies may add more): they hold nothing to store.
    const bool binary = ReadsBinaryRecords(job_.ModelName);
    long long toWrite = LineCount;
    while (!binary && toWrite > 0 && IsBlank(DownloadLines_[static_cast<std::size_t>(toWrite - 1)]))
        --toWrite;
    const auto first = DownloadLines_.begin();
    if (std::all_of(first, first + toWrite, [](const std::string& l) { return l.empty(); })) {
        LastErrorText() = "File " + platform::ProgramFolder() + "/" + Quoted(job_.CompiledFileName) +
                          " holds no compiled line!";
        finish(false);
        return;
    }
    // The device stores a blank line as an empty one, and an upload ends at the first: none may come
    // before the last line it stores.
    if (!binary && firstBlank_ >= 0 && firstBlank_ < toWrite) {
        LastErrorText() = "Line " + std::to_string(firstBlank_ + 1) + " of File " +
                          platform::ProgramFolder() + "/" + Quoted(job_.CompiledFileName) +
                          " is blank: the device would store an empty line there, and an upload ends at the "
                          "first one. Nothing was sent.";
        finish(false);
        return;
    }
    if (job_.CodeSpaceLines < toWrite) {
        LastErrorText() = "Controller can only support up to " + std::to_string(job_.CodeSpaceLines) +
                          " lines of compiled code.";
        finish(false);
        return;
    }
    if (binary && job_.LinkType == kLinkSerial && !serialCarriesRecords(toWrite)) {
        finish(false);
        return;
    }
    PageEnd_ = ComputePageEnd(toWrite, job_.CodeSpaceLines, PageSize(job_.ModelName));
    display_.label = "Downloading new code...";
    display_.currentTaskMax = binary ? totalLine + 1 : PageEnd_ + 1;
    show();
    flash_index = 0;
    const bool written = writeLines(0, toWrite, [this](long long R) {
        const std::string& line = DownloadLines_[static_cast<std::size_t>(R)];
        return line.empty() ? kSixSpaces : line;
    });
    if (!written)
        return;
    display_.progress = 800;
    show();
    // Without a page fill the run ends once its lines are out, on Ethernet after the queue.
    downloadStep = job_.ModelName == "KVX-44" ? 3 : 2;
    if (downloadStep == 3 && !onEthernet())
        waitForQueue();
}

void DownloadRun::downloadStep2() {
    if (onEthernet() && queue_.running()) {
        sendQueuedLine(display_.progress);
        return;
    }
    display_.label = "Clearing current page...";
    display_.currentTaskMax = PageEnd_;
    show();
    // On Ethernet the fill is queued from position 1 on.
    const long long fillStart = flash_index;
    if (!writeLines(fillStart, std::max(PageEnd_ - fillStart + 1, 0LL), [](long long) { return kSixSpaces; }))
        return;
    if (onEthernet() && flash_index > fillStart) {
        downloadStep = 3;
        return;
    }
    display_.progress = 1000;
    show();
    finish(true);
}

bool DownloadRun::serialCarriesRecords(long long count) {
    for (long long R = 0; R < count; ++R) {
        if (DownloadLines_[static_cast<std::size_t>(R)].find('\r') == std::string::npos)
            continue;
        // The device ends a serial frame at CR: the rest of the record would go out as a frame of its own.
        LastErrorText() = "Record " + std::to_string(R + 1) + " (SA" + std::to_string(R) +
                          ") holds the byte 0x0D, which ends a serial frame: this program can be downloaded "
                          "over USB or Ethernet only. Nothing was sent.";
        return false;
    }
    return true;
}

void DownloadRun::AddItemToDownload(const std::string& line) {
    DownloadLines_.push_back(line);
    ++LineCount;
}

std::int16_t DownloadRun::LoadDownloadFile() {
    if (job_.CompiledFileName.empty()) {
        LastErrorText() = "No file name!";
        return -1;
    }
    const std::string path = platform::ProgramFolder() + "/" + job_.CompiledFileName;
    const std::string named = platform::ProgramFolder() + "/" + Quoted(job_.CompiledFileName);
    const bool wildcard = path.find('*') != std::string::npos;
    const std::string notAFile = wildcard ? std::string() : compileDecompile::NotRegularFileText(path, named);
    if (!notAFile.empty()) {
        LastErrorText() = notAFile + " Nothing was sent.";
        return -1;
    }
    platform::BoundedRead file;
    if (!wildcard && platform::fileExists(path)) {
        try {
            file = platform::readFileBounded(path, compileDecompile::kMaxCompiledFileBytes);
        } catch (const std::bad_alloc&) {
            LastErrorText() = "File " + named + " could not be read: out of memory. Nothing was sent.";
            return -1;
        }
    }
    if (file.result == platform::BoundedRead::TooLarge) {
        LastErrorText() = compileDecompile::FileTooLargeText(named, compileDecompile::kMaxCompiledFileBytes,
                                                             "compiled program") +
                          " Nothing was sent.";
        return -1;
    }
    if (file.result != platform::BoundedRead::Read) {
        LastErrorText() = wildcard ? "Invalid file name in job file: FIL:" + Quoted(job_.CompiledFileName)
                                   : "File " + named + " does not exist!";
        return -1;
    }
    const std::string& bytes = file.bytes;
    if (HoldsFailedCompile(bytes)) {
        LastErrorText() =
            "File " + named + " holds a failed compile (" + FailureLines(bytes) + "). Nothing was sent.";
        return -1;
    }
    try {
        return splitDownloadFile(bytes, named);
    } catch (const std::bad_alloc&) {
        LastErrorText() = "File " + named + " could not be read: out of memory. Nothing was sent.";
        return -1;
    }
}

std::int16_t DownloadRun::splitDownloadFile(const std::string& bytes, const std::string& named) {
    const bool binary = ReadsBinaryRecords(job_.ModelName);
    display_.currentTaskMax = static_cast<long long>(bytes.size());
    std::string line;
    std::size_t length = 0;    // the characters of the current line, also those past the command's room
    bool open = false;         // bytes read since the last line end
    long long yieldedAt = -1;  // the line count at the last yield
    const auto overflow = [this] {
        if (LineCount <= kMaxLines)
            return false;
        LastErrorText() = "Maximum line overflow!";
        return true;
    };
    // The command is "SA" + index + "=" + the line: its head, and the room the line has after it.
    const auto head = [this] { return 3 + std::to_string(LineCount).size(); };
    const auto roomNow = [&] { return kMaxCommandChars - std::min(head(), kMaxCommandChars); };
    std::size_t room = roomNow();
    // Stores the line that has just ended; false when it cannot be sent.
    const auto endLine = [&] {
        if (length > room) {
            LastErrorText() = "Line " + std::to_string(LineCount + 1) + " of File " + named +
                              " is too long: its command SA" + std::to_string(LineCount) + "= would have " +
                              std::to_string(head() + length) + " characters, more than the " +
                              std::to_string(kMaxCommandChars) + " " + CommandCarrier(job_.LinkType) +
                              " carries. Nothing was sent.";
            return false;
        }
        if (firstBlank_ < 0 && IsBlank(line))
            firstBlank_ = LineCount;
        AddItemToDownload(line);
        line.clear();
        length = 0;
        open = false;
        room = roomNow();
        return true;
    };
    for (std::size_t pos = 0; pos < bytes.size(); pos += 8) {
        setCurrentTask(static_cast<long long>(pos) + 1);
        if (LineCount % 10000 == 0 && LineCount != yieldedAt) {
            yieldedAt = LineCount;
            if (!yieldNow())
                return -1;
        }
        if (binary) {
            AddItemToDownload(bytes.substr(pos, 6));
        } else {
            const std::size_t end = std::min(pos + 8, bytes.size());
            for (std::size_t i = pos; i < end && LineCount <= kMaxLines; ++i) {
                const char c = bytes[i];
                if (c == '\r' || c == '\n') {
                    // CR LF, CR and LF each end a line.
                    if (c == '\n' && i > 0 && bytes[i - 1] == '\r')
                        continue;
                    if (!endLine())
                        return -1;
                } else {
                    open = true;
                    // Other control characters never reach a frame; a line too long for one is not kept.
                    if (static_cast<unsigned char>(c) >= 32 && c != 127 && ++length <= room)
                        line += c;
                }
            }
        }
        if (overflow())
            return -1;
    }
    // A last line without its line end is a line of the program too.
    if (open && !endLine())
        return -1;
    return overflow() ? -1 : 0;
}

}  // namespace progloader
