/*
 * Checks and formats the console's values as plain functions that share no state: typed addresses
 * and ports, identity replies, status codes, the About message and loader jobs. Input that does
 * not fit gives false, an empty optional or an empty text instead of an exception. Where a code or
 * identity is common to several consoles, the lookup is left to statusCodes and commandText.
 */
#include "NwValues.h"

#include <algorithm>

#include "common/core/CommandText.h"
#include "common/core/StatusCodes.h"

namespace nwValues {

bool IsDottedIPv4(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        const std::size_t start = i;
        // The run stops after four digits: enough to see that a number is too long, and the length
        // test below then fails before std::stoi is reached.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
            ++i;
        const std::size_t digits = i - start;
        // The tests depend on their order: std::stoi throws on an empty text, so digits == 0 must
        // come first. "0" passes, "01" does not.
        if (digits == 0 || digits > 3 || (digits > 1 && text[start] == '0') ||
            std::stoi(text.substr(start, digits)) > 255)
            return false;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    // Anything after the fourth number fails: in "1.2.3.4.5" the scan stops at the last dot, short
    // of the end.
    return i == text.size();
}

std::optional<std::int16_t> PortValue(const std::string& text) {
    // At most five digits reach std::stoi, so it can neither throw nor overflow.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    // Ports above 32767 turn negative but keep their bits: 40000 becomes 40000 - 65536 = -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(port));
}

bool IsFirmwareReply(const std::string& reply) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test guards the indexing. Only the beginning counts: "V321" passes whatever follows
    // it, "V32" fails.
    return reply.size() >= 4 && reply[0] == 'V' && digit(reply[1]) && digit(reply[2]) && digit(reply[3]);
}

std::optional<std::string> OtherModel(const std::string& idReply) {
    return commandText::ModelOfIdentity(idReply);  // every model it knows is another
}

std::string PeerRefused(const std::string& where, const std::string& query, const std::string& reply,
                        const std::optional<std::string>& model) {
    return commandText::PeerRefused("ZRN-NW", where, query, reply, model);
}

bool IsRatio(const std::string& text) {
    // A point at either end is accepted, so ".5" and "5." pass, while "." alone, "1.2.3" and a
    // sign fail.
    return !text.empty() && text != "." && text.find_first_not_of("0123456789.") == std::string::npos &&
           std::count(text.begin(), text.end(), '.') <= 1;
}

std::optional<std::string> PosicheckText(int code) {
    static const char* const texts[] = {"IDLE",    "MOVING",    "CORRECTING", "STOPPING",  "ABORTING",
                                        "JOGGING", "HOMING",    "Z-HOMING",   "ERR-RANGE", "ERR-ATMPT",
                                        "ERR-LIM", "ERR-STALL", nullptr,      "L-HOMING"};
    if (code == -1)
        return "NA";
    // The bound 13 is the table's last index and must grow with the table; the null entry at 12
    // has to be caught before it becomes a std::string.
    if (code < 0 || code > 13 || texts[code] == nullptr)
        return std::nullopt;
    return texts[code];
}

std::string LatchText(int code) {
    return statusCodes::LatchStateText(code).value_or(std::to_string(code));
}

std::string ProgramStateText(const std::string& reply) {
    const auto code = ReplyValue(reply);
    // A reply that is no number and an unknown code both end as an empty text, so the caller
    // cannot tell them apart.
    if (!code)
        return {};
    return statusCodes::ProgramStateText(*code).value_or("");
}

std::string AboutText(const std::string& guiVersion, int firmwareVersion) {
    std::vector<std::string> lines = {"GUI Version: V" + guiVersion, "",
                                      "Controller Firmware: V" + std::to_string(firmwareVersion), ""};
    // Firmware 219 gets the list, 220 does not.
    if (firmwareVersion < 220) {
        lines.insert(
            lines.end(),
            {"The following GUI features are not supported by this firmware:", "",
             " - Jump to line 0 on stand-alone error", " - Support for stand-alone command [SR],[DN]",
             " - Multi-thread support (2)", " - Digital Input/Output polarity", " - Enable Output polarity",
             " - Time out counter", " - On-the-fly target change", " - L homing", " - HL homing"});
    }
    std::string text;
    // The CR goes between lines, not after the last; without the list, the empty last line still
    // makes the text end in one CR.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r" : "") + lines[i];
    return text;
}

std::vector<std::string> LoaderJobLines(LoaderJob job, const LoaderJobValues& v) {
    const std::string lin = "LIN:" + v.CodeSpaceLines, com = "COM:ETHERNET", por = "POR:" + v.SocketPort,
                      ipa = "IPA:" + v.DeviceIP, mod = "MOD:" + v.ModelName, fil = "FIL:CompileOut.txt";
    // The jobs differ in more than "OPE:": Clear writes "DEV:" before "BAU:", Download the
    // reverse, and Upload puts "IPA:" before "POR:" and has no "BAU:". One shared list would
    // change the files.
    switch (job) {
        case LoaderJob::Clear:
            return {lin, com, por, ipa, "DEV:", "BAU:", "OPE:CLEAR", fil, mod};
        case LoaderJob::Download:
            return {lin, com, por, ipa, "BAU:", "DEV:", "OPE:DOWNLOAD", fil, mod};
        case LoaderJob::Upload:
            return {lin, com, ipa, por, "DEV:", "OPE:UPLOAD", fil, mod};
    }
    return {};
}

}  // namespace nwValues
