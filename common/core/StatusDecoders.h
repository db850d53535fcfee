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
// Where a model's status word differs: the text of bit 0 and the bits of the three limit lamps.
struct MotorStatusLayout {
    const char* constantSpeed = "CONST";
    int home = 3;
    int negLim = 4;
    int posLim = 5;
};
// The state text is the last that applies of bit 0, 1 "ACCEL", 2 "DECEL", 6 "-LIM ERR" and 7 "+LIM ERR"
// ("IDLE" when none does); bit 8 the latch input, bit 9 the index input.
MotorStatus DecodeMotorStatus(int word, const MotorStatusLayout& layout = {});

// Lamps DI1..DI6: lit when the input's bit is 0 (inputs are active low).
std::array<bool, 6> InputLamps(int word);
// Lamps DO1, DO2: lit when the output's bit is 1.
std::array<bool, 2> OutputLamps(int word);
// Lamps of bits 0 .. count-1: lit when the bit is 1 (bits tested with BitAnd24).
std::vector<bool> BitLamps(int word, int count);

}  // namespace statusDecoders
