// The ZRN-GB's replies as the console reads them: error replies, the firmware number, the move mode
// and the About text (the motor status word has the layout of common/core/StatusDecoders.h).
#pragma once

#include <optional>
#include <string>

namespace gbStatus {

// "?" alone or "?" followed by the query word.
bool IsErrorReply(const std::string& reply, const std::string& query);

// Characters 2 to 4 of a "VER" reply ("V316" gives 316) as a whole number; nothing when they are not one.
std::optional<int> FirmwareNumber(const std::string& versionReply);

// "INC" when bit 0 of the "MM" number is set, else "ABS".
std::string MoveModeText(int code);

// The About message for a "VER" reply: the console and firmware versions, then the features the
// firmware lacks; every line ends CR LF.
std::string AboutText(const std::string& versionReply);

}  // namespace gbStatus
