// The loader's TCP link: the command queue, the sending step, the reply handling and the reply
// time-out. One command is outstanding at a time; the next goes out on a tick after its reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "modVeltrunic.h"

namespace platform {
class WinsockControl;
}

namespace Ethernet {

inline constexpr std::int32_t kKindUpload = 88;    // an upload query; its reply is a program line
inline constexpr std::int32_t kKindDownload = 99;  // a download or erase line; its reply is not used
inline constexpr int kReplyTimeoutMs = 1000;

// The queue of one job on the socket the job's window holds.
class NetQueue {
  public:
    NetQueue(const modVeltrunic::LoaderJob& job, platform::WinsockControl& socket);
    NetQueue(const NetQueue&) = delete;
    NetQueue& operator=(const NetQueue&) = delete;

    // Empties the queue (position 0 is never used).
    void ResetQueue();

    // Connects the socket to the job's DeviceIP and LinkPort: 1 when the connection is under way (or,
    // with `mustBeConnected`, already made), -1 otherwise.
    std::int16_t OpenEthernet(bool mustBeConnected);

    // The commands of a run made as they go out, so that a run of any length holds none of them
    // ahead: the command for a position (from 1 on) and its kind. ResetQueue drops the source; a
    // queue without one does not run.
    using Source = std::function<std::string(std::int32_t position)>;
    void QueueFrom(std::int32_t kind, Source source);
    void StartNetQueue(std::int32_t stopPosition);

    // One sending step: when a command may go out, sends it and returns true (SentCommand() holds it).
    // Throws ControlError when the socket cannot send.
    bool SendingStep();

    // True when the command sent last has waited longer than the time-out for its reply.
    bool ReplyOverdue() const;

    // The data-arrival event: collects the bytes up to each reply's terminating zero byte, however
    // they arrive, and hands each whole reply to HandleEthernetReply.
    void DataArrival();
    void HandleEthernetReply();

    // Gets each reply to an upload query, its terminating zero byte removed; false ends the queue
    // with this reply. None: the queue ends at the first reply of at most one character.
    using UploadReply = std::function<bool(const std::string& reply)>;
    void setUploadReply(UploadReply handler) { uploadReply_ = std::move(handler); }

    bool running() const { return QueueRunning; }
    std::int32_t position() const { return QueuePosition; }
    const std::string& SentCommand() const { return SentCommand_; }
    // The failure text of a command the device refused with an error reply; the queue stops there.
    const std::string& RefusedText() const { return RefusedText_; }

  private:
    // The length of the first whole reply in `bytes` (its zero byte included), or 0.
    std::size_t wholeReplyLength(const std::string& bytes) const;

    const modVeltrunic::LoaderJob& job_;
    platform::WinsockControl& socket_;
    std::int32_t QueuePosition = 0;
    std::int32_t QueueSize = 0;
    bool QueueRunning = false;
    bool ReadyToSend = false;
    std::string SentCommand_;
    std::int16_t SentKind = 0;
    std::string ReplyText;
    UploadReply uploadReply_;
    Source source_;
    std::int32_t sourceKind_ = 0;
    std::string RefusedText_;
    std::string pending_;  // bytes of a reply whose terminating zero byte has not arrived yet
    std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace Ethernet
