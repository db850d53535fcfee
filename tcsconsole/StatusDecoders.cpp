/*
 * Turns the text and numbers of device replies into values the window can show or compare. The
 * functions keep no state and need no order of calls; a reply that does not fit gives false, an
 * empty string or no value.
 */
#include "tcsconsole/StatusDecoders.h"

#include <cctype>

#include "common/core/Numbers.h"
#include "common/core/SetupLists.h"
#include "common/core/StatusDecoders.h"

namespace tcsStatus {

MotorStatus DecodeMotorStatus(int word) {
    const statusDecoders::MotorStatus s = statusDecoders::DecodeMotorStatus(word, {"MOVING", 5, 3, 4});
    return {s.text, s.negLim, s.posLim, s.home};
}

std::optional<int> FirmwareNumber(const std::string& versionText) {
    // The length is tested first, so the indexes below stay in range. Three digits then keep
    // std::stoi from throwing, and later characters are ignored: "V3151" gives 315.
    if (versionText.size() < 4 || versionText[0] != 'V')
        return std::nullopt;
    for (std::size_t i = 1; i < 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(versionText[i])))
            return std::nullopt;
    }
    return std::stoi(versionText.substr(1, 3));
}

std::string AddressOfName(const std::string& deviceName) {
    // A four-character name gives one character: "TCQ7" gives "7".
    return deviceName.size() > 3 ? deviceName.substr(3, 2) : std::string();
}

bool IsModelName(const std::string& deviceName) {
    return deviceName.size() == 5 && deviceName.rfind("TCQ", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(deviceName[3])) &&
           std::isdigit(static_cast<unsigned char>(deviceName[4]));
}

bool IsProductText(const std::string& reply) {
    if (reply.empty() || reply[0] == '?')
        return false;
    for (char c : reply) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

std::string BaudOfReply(const std::string& reply) {
    const std::optional<int> code = numbers::replyInt32(reply);
    return code ? setupLists::BaudText(*code) : std::string();
}

}  // namespace tcsStatus
