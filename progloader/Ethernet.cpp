#include "Ethernet.h"

#include "platform/WinsockControl.h"

namespace Ethernet {

NetQueue::NetQueue(const modVeltrunic::LoaderJob& job, platform::WinsockControl& socket)
    : job_(job), socket_(socket) {
    ResetQueue();
}

std::size_t NetQueue::wholeReplyLength(const std::string& bytes) const {
    // The six-byte program lines of some models may hold zero bytes; only a zero byte after them ends
    // such a reply.
    const bool sixBytes = SentKind == kKindUpload && modVeltrunic::HasSixByteReplies(job_.ModelName);
    const std::size_t from = sixBytes ? 6 : 0;
    if (bytes.size() <= from)
        return 0;
    const std::size_t zero = bytes.find('\0', from);
    return zero == std::string::npos ? 0 : zero + 1;
}

void NetQueue::ResetQueue() {
    QueuePosition = 0;
    QueueSize = 0;
    QueueRunning = false;
    ReadyToSend = false;
    SentCommand_.clear();
    SentKind = 0;
    ReplyText.clear();
    uploadReply_ = nullptr;
    source_ = nullptr;
    sourceKind_ = 0;
    RefusedText_.clear();
    pending_.clear();
}

std::int16_t NetQueue::OpenEthernet(bool mustBeConnected) {
    try {
        socket_.RemoteHost = job_.DeviceIP;
        socket_.RemotePort = job_.LinkPort;
        socket_.LocalPort = 0;
        socket_.Connect();
        if (mustBeConnected && socket_.State() != platform::WinsockControl::sckConnected)
            return -1;
        return 1;
    } catch (const std::exception&) {
        return -1;
    }
}

void NetQueue::QueueFrom(std::int32_t kind, Source source) {
    sourceKind_ = kind;
    source_ = std::move(source);
}

void NetQueue::StartNetQueue(std::int32_t stopPosition) {
    QueuePosition = 1;
    QueueSize = stopPosition;
    // A queue with nothing in it does not run (it would send position 1 and never reach its end).
    QueueRunning = stopPosition > 1 && source_;
    ReadyToSend = true;
}

bool NetQueue::SendingStep() {
    if (!QueueRunning || !ReadyToSend)
        return false;
    SentCommand_ = source_(QueuePosition);
    SentKind = static_cast<std::int16_t>(sourceKind_);
    ++QueuePosition;
    ReadyToSend = false;
    sentAt_ = std::chrono::steady_clock::now();
    socket_.SendData(SentCommand_);
    return true;
}

bool NetQueue::ReplyOverdue() const {
    return QueueRunning && !ReadyToSend &&
           std::chrono::steady_clock::now() - sentAt_ > std::chrono::milliseconds(kReplyTimeoutMs);
}

void NetQueue::DataArrival() {
    // Nothing awaited while the queue runs: the data waits in the control for the next reply.
    if (QueueRunning && ReadyToSend)
        return;
    std::string data;
    socket_.GetData(data);
    if (!QueueRunning) {
        pending_.clear();
        return;
    }
    pending_ += data;
    // One command is outstanding, so one whole reply is handled; what follows it waits.
    const std::size_t n = wholeReplyLength(pending_);
    if (n == 0)
        return;
    ReplyText = pending_.substr(0, n);
    pending_.erase(0, n);
    HandleEthernetReply();
}

void NetQueue::HandleEthernetReply() {
    std::string reply = ReplyText;
    if (!reply.empty() && reply.back() == '\0')
        reply.pop_back();
    if ((SentKind == kKindUpload || SentKind == kKindDownload) &&
        modVeltrunic::IsErrorReply(SentCommand_, reply)) {
        // Nothing after a refused line is sent: the run ends as a failure.
        RefusedText_ = modVeltrunic::ErrorReplyText(SentCommand_, reply);
        QueueRunning = false;
        QueuePosition = 0;
        QueueSize = 0;
        ReadyToSend = true;
        return;
    }
    if (SentKind == kKindUpload) {
        const bool goOn = uploadReply_ ? uploadReply_(reply) : ReplyText.size() >= 2;
        if (!goOn)
            QueueSize = QueuePosition;
    }
    if (QueueRunning && QueuePosition == QueueSize) {
        QueueRunning = false;
        QueuePosition = 0;
        QueueSize = 0;
    }
    ReadyToSend = true;
}

}  // namespace Ethernet
