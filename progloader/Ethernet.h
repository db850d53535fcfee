// The loader's TCP link: the command queue, the sending step, the reply handling and the reply
// time-out. One command is outstanding at a time; the next goes out on a tick after its reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class WinsockControl;
}

namespace Ethernet {

inline constexpr std::int32_t kKindUpload = 88;    // an upload query; its reply is a program line
inline constexpr std::int32_t kKindDownload = 99;  // a download or erase line; its reply is not used
inline constexpr int kReplyTimeoutMs = 1000;

extern std::vector<std::string> QueueItems;  // grows with the run; position 0 is never used
extern std::vector<std::int32_t> QueueKinds;
extern std::int32_t QueuePosition;
extern std::int32_t QueueSize;
extern bool QueueRunning;
extern bool ReadyToSend;
extern std::string SentCommand;
extern std::int16_t SentKind;
extern std::string ReplyText;
// Where the replies to upload queries go, as lines ending CR LF (the upload run's file).
extern std::string* UploadLines;
// The failure text of a command the device refused with an error reply; the queue stops there.
extern std::string RefusedText;

void ResetQueue();

// Connects the control to DeviceIP and LinkPort: 1 when the connection is under way (or, with
// `mustBeConnected`, already made), -1 otherwise.
std::int16_t OpenEthernet(platform::WinsockControl& socket, bool mustBeConnected);

std::int16_t QueueNetCommand(const std::string& command, std::int32_t kind, std::int32_t position);
void StartNetQueue(std::int32_t stopPosition);

// One sending step: when a command may go out, sends it and returns true (SentCommand holds it).
// Throws ControlError when the control cannot send.
bool SendingStep(platform::WinsockControl& socket);

// True when the command sent last has waited longer than the time-out for its reply.
bool ReplyOverdue();

// The data-arrival event: collects the bytes up to each reply's terminating zero byte, however
// they arrive, and hands each whole reply to HandleEthernetReply.
void DataArrival(platform::WinsockControl& socket);
void HandleEthernetReply();

}  // namespace Ethernet
