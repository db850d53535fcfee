// The ZRN-NW console's values without windows: the address and port checks of the start window, the
// status texts of the tick, the About message, the loader job file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/core/Numbers.h"

namespace nwValues {

// A dotted IPv4 address: four numbers 0 to 255 without blanks or leading zeros ("192.168.1.50").
bool IsDottedIPv4(const std::string& text);
// A socket port: digits only, 1 to 65535; the 16-bit value the library takes (ports above 32767 as
// the same bits in a signed number).
std::optional<std::int16_t> PortValue(const std::string& text);

// A reply read as a whole number: digits with an optional sign and spaces around; nothing otherwise
// (an empty reply, "?PX", "1.5"), so that the tick leaves the display as it was.
inline std::optional<int> ReplyValue(const std::string& reply) {
    return numbers::replyInt32(reply, numbers::ReplyForm::Digits);
}

// The closed-loop ratio's form: digits with at most one decimal point ("2.5", "1").
bool IsRatio(const std::string& text);


// The peer check of a new link: a "VER" reply of this model begins with "V" and three digits; an "ID"
// reply that is another model's identity (CR, LF and spaces around it aside) names that model.
bool IsFirmwareReply(const std::string& reply);
std::optional<std::string> OtherModel(const std::string& idReply);
// The message for a peer that is not taken: where it answered, the query and its reply (quoted).
std::string PeerRefused(const std::string& where, const std::string& query, const std::string& reply,
                        const std::optional<std::string>& model);

// "SLS": the closed-loop check's state text; nothing for 12 and codes outside the table.
std::optional<std::string> PosicheckText(int code);
// "LTS": "OFF", "WAITING", "ON", else the code in decimal.
std::string LatchText(int code);
// "SASTAT" through ProcessSASTAT: "Idle", "Running", "Paused", "Errored"; empty for another code
// or a reply that is no number.
std::string ProgramStateText(const std::string& reply);

// The About message: lines separated by a single CR; the features list only below firmware 220.
std::string AboutText(const std::string& guiVersion, int firmwareVersion);

// The three loader jobs and their job file lines, in the order this console writes them.
enum class LoaderJob { Clear, Download, Upload };
struct LoaderJobValues {
    std::string CodeSpaceLines;  // "7650"
    std::string DeviceIP;        // checked by the start window
    std::string SocketPort;
    std::string ModelName;  // "ZRN-NW"
};
std::vector<std::string> LoaderJobLines(LoaderJob job, const LoaderJobValues& values);

}  // namespace nwValues
