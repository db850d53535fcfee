/*
 * Turns the device's text replies and number codes into what the console tests or shows. The
 * functions keep no state and send nothing, so their results depend on their arguments alone.
 * AboutText reads the version through FirmwareNumber and uses it to pick the lines on missing
 * features.
 */
#include "GbStatus.h"

#include "common/core/BitHelpers.h"
#include "common/core/Numbers.h"

namespace gbStatus {

namespace {
bool Bit(int word, int value) {
    return bitHelpers::BitAnd24(word, value) == value;
}
}  // namespace

bool IsErrorReply(const std::string& reply, const std::string& query) {
    return reply == "?" || reply == "?" + query;
}

std::optional<int> FirmwareNumber(const std::string& versionReply) {
    // Guards substr, which throws on an empty reply; a lone letter has no digits to read either.
    if (versionReply.size() < 2)
        return std::nullopt;
    const auto n = numbers::toInt16(versionReply.substr(1, 3));
    if (!n)
        return std::nullopt;
    return n.value;
}

std::string MoveModeText(int code) {
    return Bit(code, 1) ? "INC" : "ABS";
}

std::string AboutText(const std::string& versionReply) {
    std::string text = "GUI Version: V121\r\nFirmware Version: " + versionReply + "\r\n\r\n";
    const auto version = FirmwareNumber(versionReply);
    if (!version)
        return text;
    struct Row {
        int below;
        const char* lines;
    };
    static const Row rows[] = {
        {116, "The following GUI features are not supported by this firmware:\r\n\r\n"},
        {116, " - Standalone Error Polarity.\r\n"},
        {113, " - Home Correction Amount.\r\n"},
        {112,
         " - Standalone multi-threading Capability.\r\n - HL+/- Commands.\r\n - L+/- Commands.\r\n"
         " - Limit Correction Amount.\r\n"},
        {111, " - GS command.\r\n"},
        {110, " - EO Configuration at Boot Up.\r\n - Enable Output Polarity.\r\n"},
        {109,
         " - Windows 64-bit Compatibility.\r\n - Digital Input Polarity.\r\n - Home Input Polarity.\r\n"},
        {108, " - Digital Output Polarity.\r\n"},
    };
    // The rows are independent tests, so one version can match several: 112 adds both 116 rows and
    // the 113 row, while 116 or above adds none. The heading must keep the highest bound and the
    // first place.
    for (const Row& r : rows) {
        if (*version < r.below)
            text += r.lines;
    }
    return text;
}

}  // namespace gbStatus
