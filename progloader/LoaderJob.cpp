// The job's settings, the job file reader and the per-model rules of the link module.
#include <cstdint>
#include <optional>

#include "modVeltrunic.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"

namespace modVeltrunic {

std::int32_t CodeSpaceLines = 0;
std::int32_t LinkPort = 0;
std::string DeviceIP;
std::int16_t LoaderOperation = 0;
bool EraseRequested = false;
std::string CompiledFileName;
bool JobFileFound = false;
std::string JobError;

std::string LastErrorText;

void ResetLoaderState() {
    link = {};
    CodeSpaceLines = 0;
    LinkType = 0;
    LinkPort = 0;
    SerialBaud.clear();
    DeviceAddress.clear();
    DeviceIP.clear();
    LoaderOperation = 0;
    EraseRequested = false;
    CompiledFileName.clear();
    ModelName.clear();
    JobFileFound = false;
    JobError.clear();
    LinkOpen = false;
    LastErrorText.clear();
    SerialPort = nullptr;
    UsbHandle = 0;
    UsbResult = 0;
}

namespace {

// A decimal whole number with blanks allowed before and after it; nothing when the text is not
// one or the value does not fit between lo and hi.
std::optional<long long> parseNumber(const std::string& text, long long lo, long long hi) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::nullopt;
    std::size_t e = text.find_last_not_of(' ');
    std::string t = text.substr(b, e - b + 1);
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size() || t.size() - i > 18)
        return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

template <typename T>
void readNumber(const std::string& line, const std::string& value, T& setting, long long lo, long long hi) {
    auto v = parseNumber(value, lo, hi);
    if (v) {
        setting = static_cast<T>(*v);
    } else if (JobError.empty()) {
        JobError = "Invalid number in job file: " + Quoted(line);
    }
}

void applyJobLine(const std::string& line) {
    const std::string key = line.substr(0, 3);
    const std::string value = line.size() > 4 ? line.substr(4) : std::string();
    if (key == "LIN") {
        readNumber(line, value, CodeSpaceLines, INT32_MIN, INT32_MAX);
    } else if (key == "COM") {
        if (value == "USB")
            LinkType = kLinkUsb;
        if (value == "SERIAL")
            LinkType = kLinkSerial;
        if (value == "ETHERNET")
            LinkType = kLinkEthernet;
    } else if (key == "POR") {
        readNumber(line, value, LinkPort, INT16_MIN, 65535);
    } else if (key == "BAU") {
        SerialBaud = value;
    } else if (key == "DEV") {
        DeviceAddress = value;
    } else if (key == "IPA") {
        DeviceIP = value;
    } else if (key == "OPE") {
        if (value == "DOWNLOAD") {
            LoaderOperation = kOperationDownload;
            EraseRequested = false;
        } else if (value == "CLEAR") {
            LoaderOperation = kOperationDownload;
            EraseRequested = true;
        } else if (value == "UPLOAD") {
            LoaderOperation = kOperationUpload;
            EraseRequested = false;
        }
    } else if (key == "FIL") {
        CompiledFileName = value;
    } else if (key == "MOD") {
        ModelName = value;
    }
}

}  // namespace

void ReadLoaderJob() {
    const std::string path = platform::ProgramFolder() + "/progloader_setup.txt";
    if (path.find('*') != std::string::npos || !platform::fileExists(path))
        return;
    auto text = platform::readFile(path);
    if (!text)
        return;
    JobFileFound = true;
    ApplyLoaderJob(*text);
}

void ApplyLoaderJob(const std::string& text) {
    for (const std::string& line : platform::splitLinesCR(text)) {
        if (!line.empty())
            applyJobLine(line);
    }
}

bool ReadsBinaryRecords(const std::string& model) {
    return model == "KVX-44" || model == "KVX-44F";
}

bool HasSixByteReplies(const std::string& model) {
    return model == "KVX-44F" || model == "KVX-44S";
}

int PageSize(const std::string& model) {
    return model == "ZRN-NW" || model == "KVX-42" ? 170 : 85;
}

std::string UsbModelTag(const std::string& model, UsbWindow window) {
    struct Row {
        const char* model;
        const char* tag;
        bool upload;
        bool download;
    };
    static const Row rows[] = {
        {"KVX-43", "QMA", true, true},   {"KVX-44", "QMA", false, true},  {"KVX-44F", "QMA", true, true},
        {"KVX-44S", "QMA", true, false}, {"KVX-44T", "QMA", true, false}, {"KVX-41", "QMB", true, true},
        {"KVX-21", "QMC", true, true},   {"KVX-22", "QMD", true, true},   {"XRL-X1", "QLA", true, true},
        {"XRL-X2", "QLB", true, true},   {"XRL-E1", "QLC", true, true},   {"ZRN-HV", "HVQ", true, true},
        {"ZRN-GB", "GBQ", true, true},
    };
    for (const Row& r : rows) {
        if (model == r.model && (window == UsbWindow::Upload ? r.upload : r.download))
            return r.tag;
    }
    return {};
}

}  // namespace modVeltrunic
