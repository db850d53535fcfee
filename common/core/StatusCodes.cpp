/*
 * Maps numeric status codes to fixed display texts, each function on its own and without shared
 * state. Codes without a text give an empty optional, except for the move mode, where every
 * nonzero code reads "INC".
 */
#include "StatusCodes.h"

#include <array>

namespace statusCodes {

std::string MoveModeText(int code) {
    return code == 0 ? "ABS" : "INC";
}

std::optional<std::string> ProgramStateText(int code) {
    // The codes are not contiguous: 3 has no text and falls to the default.
    switch (code) {
        case 0:
            return "Idle";
        case 1:
            return "Running";
        case 2:
            return "Paused";
        case 4:
            return "Errored";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> PosicheckText(int code) {
    static const std::array<const char*, 14> texts = {
        "IDLE",     "MOVING",    "CORRECTING", "STOPPING",  "ABORTING", "JOGGING", "HOMING",
        "Z-HOMING", "ERR-RANGE", "ERR-ATMPT",  "ERR-STALL", "ERR-LIM",  "NA",      "LHOMING"};
    // The code is the array index, so both ends are checked first; a negative one would become a
    // huge index in the cast.
    if (code < 0 || code >= static_cast<int>(texts.size()))
        return std::nullopt;
    return texts[static_cast<size_t>(code)];
}

std::optional<std::string> LatchStateText(int code) {
    switch (code) {
        case 0:
            return "OFF";
        case 1:
            return "WAITING";
        case 2:
            return "ON";
        default:
            return std::nullopt;
    }
}

}  // namespace statusCodes
