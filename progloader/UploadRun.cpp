#include "UploadRun.h"

namespace progloader {

using namespace modVeltrunic;

namespace {
constexpr long long kBlockSize = 2097152;  // KVX-44T program blocks
constexpr long long kLastBlock = 3 * kBlockSize;

bool isEndMarker(const std::string& reply) {
    return reply == "$$$$$$" || reply == "      ";
}
}  // namespace

UploadRun::UploadRun(RunHost& host, const LoaderJob& job, LoaderLink& link, platform::SerialControl& serial,
                     platform::WinsockControl& socket)
    : LoaderRun(host, job, link, serial, socket, UsbWindow::Upload) {}

void UploadRun::start() {
    UploadState = 1;
    display_.progressMax = job_.CodeSpaceLines;
    display_.label = "Uploading the program...";
}

bool UploadRun::writeResult() {
    const bool written = decompileDone()
                             ? WriteResultBytes("UploadOut.txt", uploadFile_)
                             : WriteResultFile("UploadOut.txt", {"UPLOAD FAILED!", LastErrorText()});
    uploadFile_.clear();
    queue_.setUploadLines(nullptr);
    return written;
}

long long UploadRun::nextIndex(long long i, const std::string& reply) const {
    if (HasSixByteReplies(job_.ModelName))
        return isEndMarker(reply) ? -1 : i + 1;
    if (job_.ModelName == "KVX-44T") {
        if (i <= 35 || !(isEndMarker(reply) || reply.rfind("XX", 0) == 0))
            return i + 1;
        if (i >= kLastBlock)
            return -1;
        return (i / kBlockSize + 1) * kBlockSize;
    }
    return reply.empty() ? -1 : i + 1;
}

void UploadRun::step() {
    if (UploadState == 2) {
        sendQueuedQuery();
        return;
    }
    uploadFile_.clear();
    if (onEthernet()) {
        queueQueries();
        return;
    }
    for (long long i = 0; i >= 0 && i <= job_.CodeSpaceLines;) {
        if (i % 1000 == 0 && !yieldNow())
            return;
        std::string reply;
        if (!sendCommand("SA" + std::to_string(i), reply))
            return;
        uploadFile_ += UploadsRecords(job_.ModelName) ? reply : reply + "\r\n";
        display_.progress = i / 2;  // shown with the next query
        i = nextIndex(i, reply);
    }
    endWithSuccess();
}

void UploadRun::queueQueries() {
    for (long long i = 0; i <= job_.CodeSpaceLines; ++i) {
        if (i % 1000 == 0 && !yieldNow())
            return;
        queue_.QueueNetCommand("SA" + std::to_string(i), Ethernet::kKindUpload,
                               static_cast<std::int32_t>(i + 1));
    }
    // The replies are written by the data-arrival event.
    queue_.setUploadLines(&uploadFile_);
    UploadState = 2;
    queue_.StartNetQueue(job_.CodeSpaceLines + 1);
}

void UploadRun::sendQueuedQuery() {
    if (!queue_.running()) {
        endWithSuccess();
        return;
    }
    if (sendQueued() && display_.progress < display_.progressMax) {
        ++display_.progress;
        show();
    }
}

void UploadRun::endWithSuccess() {
    queue_.setUploadLines(nullptr);
    display_.progress = static_cast<long long>(job_.CodeSpaceLines * 0.6);
    show();
    finish(true);
}

}  // namespace progloader
