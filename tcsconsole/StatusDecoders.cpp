#include "tcsconsole/StatusDecoders.h"

#include "common/core/BitHelpers.h"
#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"

namespace tcsStatus {

MotorStatus DecodeMotorStatus(int word) {
    using modVeltrunic::BitAnd24;
    MotorStatus s;
    s.text = "IDLE";
    if (BitAnd24(word, 1))
        s.text = "MOVING";
    if (BitAnd24(word, 2))
        s.text = "ACCEL";
    if (BitAnd24(word, 4))
        s.text = "DECEL";
    s.negLim = BitAnd24(word, 8) != 0;
    s.posLim = BitAnd24(word, 16) != 0;
    s.home = BitAnd24(word, 32) != 0;
    if (BitAnd24(word, 64))
        s.text = "-LIM ERR";
    if (BitAnd24(word, 128))
        s.text = "+LIM ERR";
    return s;
}

std::optional<int> FirmwareNumber(const std::string& versionText) {
    if (versionText.size() < 2)
        return std::nullopt;
    return numbers::replyInt32(versionText.substr(1, 3));
}

std::string AddressOfName(const std::string& deviceName) {
    return deviceName.size() > 3 ? deviceName.substr(3, 2) : std::string();
}

bool IsModelName(const std::string& deviceName) {
    return deviceName.rfind("TCQ", 0) == 0;
}

std::string BaudOfReply(const std::string& reply) {
    const std::optional<int> code = numbers::replyInt32(reply);
    return code ? setupLists::BaudText(*code) : std::string();
}

}  // namespace tcsStatus
