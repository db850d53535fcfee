#include "UploadRun.h"

#include <climits>

namespace progloader {

using namespace modVeltrunic;

namespace {
constexpr long long kBlockSize = 2097152;  // KVX-44T program blocks
constexpr long long kLastBlock = 3 * kBlockSize;
constexpr long long kHeaderRecords = 36;  // KVX-44T records before the program

bool isEndMarker(const std::string& reply) {
    return reply == "$$$$$$" || reply == "      ";
}

std::string query(long long i) {
    return "SA" + std::to_string(i);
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
    queue_.setUploadReply(nullptr);
    return written;
}

long long UploadRun::lastIndex() const {
    return onEthernet() ? job_.CodeSpaceLines - 1LL : job_.CodeSpaceLines;
}

long long UploadRun::nextIndex(long long i, const std::string& reply) const {
    if (HasSixByteReplies(job_.ModelName))
        return isEndMarker(reply) ? -1 : i + 1;
    if (job_.ModelName == "KVX-44T") {
        if (i < kHeaderRecords || !(isEndMarker(reply) || reply.rfind("XX", 0) == 0))
            return i + 1;
        if (i >= kLastBlock)
            return -1;
        return (i / kBlockSize + 1) * kBlockSize;
    }
    return reply.empty() ? -1 : i + 1;
}

void UploadRun::writeLine(const std::string& reply) {
    // Records are the decompile's six-byte input, written with no line ends.
    uploadFile_ += UploadsRecords(job_.ModelName) ? reply : reply + "\r\n";
}

UploadRun::Next UploadRun::takeReply(const std::string& reply) {
    // Only the text models end at an empty reply.
    const bool endsAtEmpty = !HasSixByteReplies(job_.ModelName) && !UploadsRecords(job_.ModelName);
    if (endsAtEmpty && reply.empty()) {
        // A program line is never empty: the end is taken only when the same index answers empty
        // again and so does the next one; a line after an empty one means the store was not read.
        if (confirming_ == 0) {
            confirming_ = 1;
            emptyAt_ = query_;
            return Next::Query;
        }
        if (confirming_ == 1 && emptyAt_ < lastIndex()) {
            confirming_ = 2;
            query_ = emptyAt_ + 1;
            return Next::Query;
        }
        // The reply that ends the upload is written, as the empty last line of the file on every link.
        writeLine(reply);
        return Next::End;
    }
    if (confirming_ == 2) {
        LastErrorText() = "Empty Reply to Command: " + query(emptyAt_) + ", but " + query(query_) +
                          " holds a line: the program store was not read to its end.";
        return Next::Failed;
    }
    confirming_ = 0;
    writeLine(reply);
    const long long next = nextIndex(query_, reply);
    if (next < 0 || next > lastIndex())
        return Next::End;
    query_ = next;
    return Next::Query;
}

void UploadRun::step() {
    if (UploadState == 2) {
        sendQueuedQuery();
        return;
    }
    uploadFile_.clear();
    query_ = 0;
    confirming_ = 0;
    if (lastIndex() < 0) {
        LastErrorText() = "Nothing to upload: the capacity is " + std::to_string(job_.CodeSpaceLines) + " lines.";
        finish(false);
        return;
    }
    if (onEthernet()) {
        queueQueries();
        return;
    }
    for (;;) {
        if (query_ % 1000 == 0 && !yieldNow())
            return;
        std::string reply;
        if (!sendCommand(query(query_), reply))
            return;
        display_.progress = query_ / 2;  // shown with the next query
        const Next next = takeReply(reply);
        if (next == Next::Failed) {
            finish(false);
            return;
        }
        if (next == Next::End)
            break;
    }
    endWithSuccess();
}

void UploadRun::queueQueries() {
    // Each query is made as it goes out, from the replies so far.
    queue_.QueueFrom(Ethernet::kKindUpload, [this](std::int32_t) { return query(query_); });
    queue_.setUploadReply([this](const std::string& reply) {
        const Next next = takeReply(reply);
        failed_ = next == Next::Failed;
        return next == Next::Query;
    });
    UploadState = 2;
    failed_ = false;
    queue_.StartNetQueue(INT32_MAX);
}

void UploadRun::sendQueuedQuery() {
    if (!queue_.running()) {
        if (failed_)
            finish(false);
        else
            endWithSuccess();
        return;
    }
    if (sendQueued() && display_.progress < display_.progressMax) {
        ++display_.progress;
        show();
    }
}

void UploadRun::endWithSuccess() {
    queue_.setUploadReply(nullptr);
    display_.progress = static_cast<long long>(job_.CodeSpaceLines * 0.6);
    show();
    finish(true);
}

}  // namespace progloader
