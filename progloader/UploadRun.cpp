#include "UploadRun.h"

namespace progloader {

using namespace modVeltrunic;

namespace {
constexpr long long kBlockSize = 2097152;  // KVX-44T program blocks
constexpr long long kLastBlock = 3 * kBlockSize;

bool isEndMarker(const std::string& reply) { return reply == "$$$$$$" || reply == "      "; }
}  // namespace

UploadRun::UploadRun(RunHost& host, platform::SerialControl& serial)
    : LoaderRun(host, serial, UsbWindow::Upload) {}

void UploadRun::start() {
    UploadState = 1;
    display_.progressMax = CodeSpaceLines;
    display_.label = "Uploading the program...";
}

void UploadRun::writeResult() {
    if (decompileDone()) {
        WriteResultBytes("UploadOut.txt", uploadFile_);
    } else {
        WriteResultFile("UploadOut.txt", {"UPLOAD FAILED!", LastErrorText});
    }
    uploadFile_.clear();
}

long long UploadRun::nextIndex(long long i, const std::string& reply) const {
    if (HasSixByteReplies(ModelName)) return isEndMarker(reply) ? -1 : i + 1;
    if (ModelName == "KVX-44T") {
        if (i <= 35 || !(isEndMarker(reply) || reply.rfind("XX", 0) == 0)) return i + 1;
        if (i >= kLastBlock) return -1;
        return (i / kBlockSize + 1) * kBlockSize;
    }
    return reply.empty() ? -1 : i + 1;
}

void UploadRun::step() {
    if (UploadState != 1) return;
    uploadFile_.clear();
    for (long long i = 0; i >= 0 && i <= CodeSpaceLines;) {
        if (i % 1000 == 0 && !yieldNow()) return;
        std::string reply;
        if (!sendCommand("SA" + std::to_string(i), reply)) return;
        if (!(ModelName == "KVX-44T" && i <= 35)) uploadFile_ += reply + "\r\n";
        display_.progress = i / 2;
        show();
        i = nextIndex(i, reply);
    }
    endWithSuccess();
}

void UploadRun::endWithSuccess() {
    display_.progress = static_cast<long long>(CodeSpaceLines * 0.6);
    show();
    finish(true);
}

}  // namespace progloader
