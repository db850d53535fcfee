// What the ZRN-TC-S status poll and start-up read from the device's replies.
#pragma once

#include <optional>
#include <string>


namespace tcsStatus {

// The motor status word ("MST"): bit 0 "MOVING", 1 "ACCEL", 2 "DECEL", 6 "-LIM ERR", 7 "+LIM ERR" (the
// last that applies wins, "IDLE" when none does); bit 3 the -limit lamp, 4 the +limit lamp, 5 home.
struct MotorStatus {
    std::string text;
    bool negLim = false;
    bool posLim = false;
    bool home = false;
    bool operator==(const MotorStatus&) const = default;
};
MotorStatus DecodeMotorStatus(int word);

// The firmware number in characters 2 to 4 of a "VER" text ("V315" gives 315); nothing for a text
// that is no firmware text ("V" and three digits), as the "0" of a time-out or another peer's reply.
std::optional<int> FirmwareNumber(const std::string& versionText);

// The address part of a "DN" reply: its characters 4 and 5 ("TCQ07" gives "07"), as far as it has them.
std::string AddressOfName(const std::string& deviceName);
// True when a "DN" reply names a device of this model: "TCQ" and two digits.
bool IsModelName(const std::string& deviceName);

// True when an "ID" reply is a product text: printable characters, not empty and no error reply ("?").
bool IsProductText(const std::string& reply);

// The baud text of a "DB" reply: 1 "9600" .. 5 "115200"; empty for any other reply.
std::string BaudOfReply(const std::string& reply);

}  // namespace tcsStatus
