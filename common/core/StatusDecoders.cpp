#include "common/core/StatusDecoders.h"

#include "common/core/BitHelpers.h"

namespace statusDecoders {

namespace {
bool Bit(int word, int n) {
    return bitHelpers::BitAnd24(word, 1 << n) != 0;
}
}  // namespace

MotorStatus DecodeMotorStatus(int word) {
    MotorStatus s;
    s.text = "IDLE";
    if (Bit(word, 0))
        s.text = "CONST";
    if (Bit(word, 1))
        s.text = "ACCEL";
    if (Bit(word, 2))
        s.text = "DECEL";
    s.posLim = Bit(word, 5);
    s.home = Bit(word, 3);
    s.negLim = Bit(word, 4);
    if (Bit(word, 6))
        s.text = "-LIM ERR";
    if (Bit(word, 7))
        s.text = "+LIM ERR";
    s.latchIn = Bit(word, 8);
    s.zIndex = Bit(word, 9);
    return s;
}

std::array<bool, 6> InputLamps(int word) {
    std::array<bool, 6> lit{};
    for (int n = 0; n < 6; ++n)
        lit[static_cast<size_t>(n)] = !Bit(word, n);
    return lit;
}

std::array<bool, 2> OutputLamps(int word) {
    return {Bit(word, 0), Bit(word, 1)};
}

std::vector<bool> BitLamps(int word, int count) {
    std::vector<bool> lit;
    for (int n = 0; n < count; ++n)
        lit.push_back(Bit(word, n));
    return lit;
}

}  // namespace statusDecoders
