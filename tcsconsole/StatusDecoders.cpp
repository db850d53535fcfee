#include "tcsconsole/StatusDecoders.h"

#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "common/core/StatusDecoders.h"

namespace tcsStatus {

MotorStatus DecodeMotorStatus(int word) {
    const statusDecoders::MotorStatus s = statusDecoders::DecodeMotorStatus(word, {"MOVING", 5, 3, 4});
    return {s.text, s.negLim, s.posLim, s.home};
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
