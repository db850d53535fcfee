#include "Ethernet.h"

#include "modVeltrunic.h"
#include "platform/WinsockControl.h"

namespace Ethernet {

std::vector<std::string> QueueItems;
std::vector<std::int32_t> QueueKinds;
std::int32_t QueuePosition = 0;
std::int32_t QueueSize = 0;
bool QueueRunning = false;
bool ReadyToSend = false;
std::string SentCommand;
std::int16_t SentKind = 0;
std::string ReplyText;
std::string* UploadLines = nullptr;
std::string RefusedText;

namespace {
std::string pending;  // bytes of a reply whose terminating zero byte has not arrived yet
std::chrono::steady_clock::time_point sentAt;

// The length of the first whole reply in `bytes` (its zero byte included), or 0. The six-byte program
// lines of some models may hold zero bytes; only a zero byte after them ends such a reply.
std::size_t wholeReplyLength(const std::string& bytes) {
    const bool sixBytes = SentKind == kKindUpload && modVeltrunic::HasSixByteReplies(modVeltrunic::ModelName);
    const std::size_t from = sixBytes ? 6 : 0;
    if (bytes.size() <= from)
        return 0;
    const std::size_t zero = bytes.find('\0', from);
    return zero == std::string::npos ? 0 : zero + 1;
}
}  // namespace

void ResetQueue() {
    QueueItems.assign(1, std::string());
    QueueKinds.assign(1, 0);
    QueuePosition = 0;
    QueueSize = 0;
    QueueRunning = false;
    ReadyToSend = false;
    SentCommand.clear();
    SentKind = 0;
    ReplyText.clear();
    UploadLines = nullptr;
    RefusedText.clear();
    pending.clear();
}

std::int16_t OpenEthernet(platform::WinsockControl& socket, bool mustBeConnected) {
    try {
        socket.RemoteHost = modVeltrunic::DeviceIP;
        socket.RemotePort = modVeltrunic::LinkPort;
        socket.LocalPort = 0;
        socket.Connect();
        if (mustBeConnected && socket.State() != platform::WinsockControl::sckConnected)
            return -1;
        return 1;
    } catch (const std::exception&) {
        return -1;
    }
}

std::int16_t QueueNetCommand(const std::string& command, std::int32_t kind, std::int32_t position) {
    if (position < 0)
        return -1;
    const std::size_t p = static_cast<std::size_t>(position);
    if (QueueItems.size() <= p) {
        QueueItems.resize(p + 1);
        QueueKinds.resize(p + 1, 0);
    }
    QueueItems[p] = command;
    QueueKinds[p] = kind;
    return 1;
}

void StartNetQueue(std::int32_t stopPosition) {
    QueuePosition = 1;
    QueueSize = stopPosition;
    // A queue with nothing in it does not run (it would send position 1 and never reach its end).
    QueueRunning = stopPosition > 1;
    ReadyToSend = true;
}

bool SendingStep(platform::WinsockControl& socket) {
    if (!QueueRunning || !ReadyToSend)
        return false;
    const std::size_t p = static_cast<std::size_t>(QueuePosition);
    SentCommand = p < QueueItems.size() ? QueueItems[p] : std::string();
    SentKind = static_cast<std::int16_t>(p < QueueKinds.size() ? QueueKinds[p] : 0);
    ++QueuePosition;
    ReadyToSend = false;
    sentAt = std::chrono::steady_clock::now();
    socket.SendData(SentCommand);
    return true;
}

bool ReplyOverdue() {
    return QueueRunning && !ReadyToSend &&
           std::chrono::steady_clock::now() - sentAt > std::chrono::milliseconds(kReplyTimeoutMs);
}

void DataArrival(platform::WinsockControl& socket) {
    // Nothing awaited while the queue runs: the data waits in the control for the next reply.
    if (QueueRunning && ReadyToSend)
        return;
    std::string data;
    socket.GetData(data);
    if (!QueueRunning) {
        pending.clear();
        return;
    }
    pending += data;
    // One command is outstanding, so one whole reply is handled; what follows it waits.
    const std::size_t n = wholeReplyLength(pending);
    if (n == 0)
        return;
    ReplyText = pending.substr(0, n);
    pending.erase(0, n);
    HandleEthernetReply();
}

void HandleEthernetReply() {
    std::string reply = ReplyText;
    if (!reply.empty() && reply.back() == '\0')
        reply.pop_back();
    if ((SentKind == kKindUpload || SentKind == kKindDownload) &&
        modVeltrunic::IsErrorReply(SentCommand, reply)) {
        // Nothing after a refused line is sent: the run ends as a failure.
        RefusedText = modVeltrunic::ErrorReplyText(SentCommand, reply);
        QueueRunning = false;
        QueuePosition = 0;
        QueueSize = 0;
        ReadyToSend = true;
        return;
    }
    if (SentKind == kKindUpload) {
        if (ReplyText.size() >= 2) {
            std::string line = ReplyText;
            if (line.back() == '\0')
                line.pop_back();
            if (UploadLines != nullptr)
                *UploadLines += line + "\r\n";
        } else {
            QueueSize = QueuePosition;
        }
    }
    if (QueueRunning && QueuePosition == QueueSize) {
        QueueRunning = false;
        QueuePosition = 0;
        QueueSize = 0;
    }
    ReadyToSend = true;
}

}  // namespace Ethernet
