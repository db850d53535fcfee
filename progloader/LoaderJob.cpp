// The job file reader and the per-model rules of the link module.
#include <cctype>
#include <cstdint>
#include <optional>

#include "common/core/JobFiles.h"
#include "modVeltrunic.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"

namespace modVeltrunic {

namespace {

// A decimal whole number with blanks allowed before and after it; nothing when the text is not
// one or the value does not fit between lo and hi.
std::optional<long long> parseNumber(const std::string& text, long long lo, long long hi) {
    // Only spaces are trimmed, so a tab makes the text no number. Text of spaces alone is refused
    // here, before t[0] is read.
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
    // At most eighteen digits keep v below 10^18, so the sum cannot overflow before the range
    // check. Leading zeros count towards the limit, and a sign with nothing after it is refused.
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

// A value that does not parse leaves the setting as it was, and the reading goes on. JobError
// keeps the first failure; later ones do not replace it. The cast relies on the caller's lo and hi
// fitting T.
template <typename T>
void readNumber(LoaderJob& job, const std::string& line, const std::string& value, T& setting, long long lo,
                long long hi) {
    auto v = parseNumber(value, lo, hi);
    if (v) {
        setting = static_cast<T>(*v);
    } else if (job.JobError.empty()) {
        job.JobError = "Invalid number in job file: " + Quoted(line);
    }
}

// The fourth character is skipped whatever it is: "LIN=4000" gives the key LIN and the value
// "4000". A line of four characters or fewer has an empty value, an unlisted key is ignored, and
// of two lines with the same key the later usable value stays.
void applyJobLine(LoaderJob& job, const std::string& line) {
    const std::string key = line.substr(0, 3);
    const std::string value = line.size() > 4 ? line.substr(4) : std::string();
    if (key == "LIN") {
        readNumber(job, line, value, job.CodeSpaceLines, INT32_MIN, INT32_MAX);
    } else if (key == "COM") {
        if (value == "USB")
            job.LinkType = kLinkUsb;
        if (value == "SERIAL")
            job.LinkType = kLinkSerial;
        if (value == "ETHERNET")
            job.LinkType = kLinkEthernet;
    } else if (key == "POR") {
        readNumber(job, line, value, job.LinkPort, INT16_MIN, 65535);
    } else if (key == "BAU") {
        job.SerialBaud = value;
    } else if (key == "DEV") {
        job.DeviceAddress = value;
    } else if (key == "IPA") {
        job.DeviceIP = value;
    } else if (key == "OPE") {
        // Each known word sets both fields, so a later OPE line leaves nothing of an earlier one:
        // CLEAR then UPLOAD ends with the erase flag off. An unknown word changes neither.
        if (value == "DOWNLOAD") {
            job.LoaderOperation = kOperationDownload;
            job.EraseRequested = false;
        } else if (value == "CLEAR") {
            job.LoaderOperation = kOperationDownload;
            job.EraseRequested = true;
        } else if (value == "UPLOAD") {
            job.LoaderOperation = kOperationUpload;
            job.EraseRequested = false;
        }
    } else if (key == "FIL") {
        job.CompiledFileName = value;
    } else if (key == "MOD") {
        job.ModelName = value;
    }
}

}  // namespace

LoaderJob ReadLoaderJob() {
    LoaderJob job;
    const compileDecompile::JobFileText file =
        compileDecompile::ReadJobFileText(platform::ProgramFolder() + "/" + compileDecompile::kLoaderJobFile);
    job.JobFileFound = file.found;
    job.JobError = file.unread;
    // When unread holds text, none of the file is applied and the settings keep their defaults.
    if (file.found && file.unread.empty())
        ApplyLoaderJob(job, file.text);
    return job;
}

void ApplyLoaderJob(LoaderJob& job, const std::string& text) {
    for (const std::string& line : platform::splitLinesCR(text)) {
        if (!line.empty())
            applyJobLine(job, line);
    }
}

bool LoaderJob::DeviceAddressUsable() const {
    if (LinkType == kLinkUsb && DeviceAddress.empty())
        return true;  // the first device of the model's tag
    // Exactly two digits: "07" passes, "7" does not. The size test comes first so that both
    // characters exist, and the casts are there because isdigit is undefined for a negative char.
    return DeviceAddress.size() == 2 && std::isdigit(static_cast<unsigned char>(DeviceAddress[0])) &&
           std::isdigit(static_cast<unsigned char>(DeviceAddress[1]));
}

bool ReadsBinaryRecords(const std::string& model) {
    return model == "KVX-44" || model == "KVX-44F";
}

// The upload run ends these models at an end marker, not at an empty reply.
bool HasSixByteReplies(const std::string& model) {
    return model == "KVX-44F" || model == "KVX-44S";
}

bool UploadsRecords(const std::string& model) {
    // Its decompile reads six-byte records with no line ends, the 36 headers first.
    return model == "KVX-44T";
}

// The || binds before the ?:, so both named models get 170 and any other name, even an empty one,
// gets 85.
int PageSize(const std::string& model) {
    return model == "ZRN-NW" || model == "KVX-42" ? 170 : 85;
}

std::string CommandCarrier(int linkType) {
    if (linkType == kLinkUsb)
        return "a USB block";
    return linkType == kLinkEthernet ? "a TCP command" : "a serial frame";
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
        // The row must fit the direction too: KVX-44 has a tag for a download, but its upload
        // falls through to the empty string, as an unknown model does.
        if (model == r.model && (window == UsbWindow::Upload ? r.upload : r.download))
            return r.tag;
    }
    return {};
}

}  // namespace modVeltrunic
