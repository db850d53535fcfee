#include "DownloadRun.h"

#include <cmath>

#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"

namespace progloader {

using namespace modVeltrunic;

namespace {
constexpr long long kMaxLines = 3000000;
const std::string kSixSpaces = "      ";
}  // namespace

DownloadRun::DownloadRun(RunHost& host, platform::SerialControl& serial)
    : LoaderRun(host, serial, UsbWindow::Download) {}

void DownloadRun::start() {
    DownloadLines_.clear();
    LineCount = 0;
    flash_index = 0;
    EraseStep = 1;
    downloadStep = 1;
    display_.progressMax = 1000;
}

void DownloadRun::step() {
    if (EraseRequested) {
        eraseStep();
    } else if (downloadStep == 1) {
        downloadStep1();
    } else {
        downloadStep2();
    }
}

void DownloadRun::writeResult() {
    if (downloadDone()) {
        WriteResultFile("DownloadOut.txt", {"DOWNLOAD SUCCESS!"});
    } else {
        WriteResultFile("DownloadOut.txt", {"DOWNLOAD FAILED!", LastErrorText});
    }
    DownloadLines_.clear();
    DownloadLines_.shrink_to_fit();
}

bool DownloadRun::sendLine(const std::string& command) {
    std::string reply;
    return sendCommand(command, reply);
}

void DownloadRun::setCurrentTask(long long value) {
    display_.currentTask = value;
    show();
}

void DownloadRun::eraseStep() {
    if (EraseStep == 1) {
        display_.label = "Erasing flash memory...";
        PageEnd_ = CodeSpaceLines - 1;
        display_.currentTaskMax = CodeSpaceLines;
        display_.progress = 500;
        flash_index = 0;
        show();
        EraseStep = 2;
    } else if (EraseStep == 2) {
        const std::string fill = ReadsBinaryRecords(ModelName) ? kSixSpaces : std::string();
        for (long long n = 0; n < CodeSpaceLines; ++n) {
            if (n % 100 == 0 && !yieldNow()) return;
            if (!sendLine("SA" + std::to_string(n) + "=" + fill)) return;
            ++flash_index;
            setCurrentTask(flash_index);
        }
        EraseStep = 3;
    } else {
        display_.progress = 1000;
        show();
        finish(true);
    }
}

long long DownloadRun::ComputePageEnd(long long count, std::int32_t capacity, int pageSize) {
    const long long pages = std::llrint(static_cast<double>(capacity) / pageSize);  // halves to even
    long long end = -1;
    bool found = false;
    for (long long k = 0; k <= pages; ++k) {
        if (k * pageSize >= count) {
            end = k * pageSize - 1;
            found = true;
            break;
        }
    }
    // The fill never goes past the capacity, also when no whole page fits it.
    if (!found || end > capacity - 1) end = capacity - 1;
    return end;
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
    // Binary records are all written; a text file's empty last line is not.
    const bool binary = ReadsBinaryRecords(ModelName);
    const long long toWrite = binary ? totalLine + 1 : std::max(totalLine, 0LL);
    if (CodeSpaceLines < toWrite) {
        LastErrorText = "Controller can only support up to " + std::to_string(CodeSpaceLines) +
                        " lines of compiled code.";
        finish(false);
        return;
    }
    PageEnd_ = ComputePageEnd(toWrite, CodeSpaceLines, PageSize(ModelName));
    display_.label = "Downloading new code...";
    display_.currentTaskMax = binary ? totalLine + 1 : PageEnd_ + 1;
    show();
    flash_index = 0;
    for (long long R = 0; R < toWrite; ++R) {
        if (R % 100 == 0 && !yieldNow()) return;
        const std::string& line = DownloadLines_[static_cast<std::size_t>(R)];
        if (!sendLine("SA" + std::to_string(R) + "=" + (line.empty() ? kSixSpaces : line))) return;
        ++flash_index;
        setCurrentTask(flash_index);
    }
    display_.progress = 800;
    show();
    if (ModelName == "KVX-44") {
        display_.progress = 1000;
        finish(true);
        return;
    }
    downloadStep = 2;
}

void DownloadRun::downloadStep2() {
    display_.label = "Clearing current page...";
    display_.currentTaskMax = PageEnd_;
    show();
    for (long long R = flash_index; R <= PageEnd_; ++R) {
        if (R % 100 == 0 && !yieldNow()) return;
        if (!sendLine("SA" + std::to_string(flash_index) + "=" + kSixSpaces)) return;
        setCurrentTask(flash_index);
        ++flash_index;
    }
    display_.progress = 1000;
    show();
    finish(true);
}

void DownloadRun::AddItemToDownload(const std::string& line) {
    DownloadLines_.push_back(line);
    ++LineCount;
}

std::int16_t DownloadRun::LoadDownloadFile() {
    if (CompiledFileName.empty()) {
        LastErrorText = "No file name!";
        return -1;
    }
    const std::string path = platform::ProgramFolder() + "/" + CompiledFileName;
    const bool wildcard = path.find('*') != std::string::npos;
    std::optional<std::string> bytes;
    if (!wildcard && platform::fileExists(path)) bytes = platform::readFile(path);
    if (!bytes) {
        if (!wildcard) LastErrorText = "File " + path + " does not exist!";
        return -1;
    }
    const bool binary = ReadsBinaryRecords(ModelName);
    display_.currentTaskMax = static_cast<long long>(bytes->size());
    std::string line;
    for (std::size_t pos = 0; pos < bytes->size(); pos += 8) {
        setCurrentTask(static_cast<long long>(pos) + 1);
        if (LineCount % 10000 == 0 && !yieldNow()) return -1;
        const std::string piece = bytes->substr(pos, 8);
        if (binary) {
            AddItemToDownload(piece.substr(0, 6));
        } else {
            for (char c : piece) {
                if (c == '\r') {
                    AddItemToDownload(line);
                    line.clear();
                    if (LineCount > kMaxLines) break;
                } else if (c != '\n') {
                    line += c;
                }
            }
        }
        if (LineCount > kMaxLines) {
            LastErrorText = "Maximum line overflow!";
            return -1;
        }
    }
    return 0;
}

}  // namespace progloader
