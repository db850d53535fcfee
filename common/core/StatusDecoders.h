// Status words of the controllers: motor status ("MST", one layout for the ZRN-HV and the ZRN-TC-L),
// digital inputs ("DI") and outputs ("DO").
#pragma once

#include <array>
#include <string>
#include <vector>

namespace statusDecoders {

struct MotorStatus {
    std::string text;  // "IDLE", "CONST", "ACCEL", "DECEL", "-LIM ERR", "+LIM ERR"
    bool home = false;
    bool negLim = false;
    bool posLim = false;
    bool latchIn = false;
    bool zIndex = false;
};
MotorStatus DecodeMotorStatus(int word);

// Lamps DI1..DI6: lit when the input's bit is 0 (inputs are active low).
std::array<bool, 6> InputLamps(int word);
// Lamps DO1, DO2: lit when the output's bit is 1.
std::array<bool, 2> OutputLamps(int word);
// Lamps of bits 0 .. count-1: lit when the bit is 1 (bits tested with BitAnd24).
std::vector<bool> BitLamps(int word, int count);

}  // namespace statusDecoders
