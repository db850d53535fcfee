/*
 * Unpacks status words into texts and lamp flags. Every decoder tests its bits through Bit, and
 * the motor layout supplies the positions and text that vary.
 */
#include "common/core/StatusDecoders.h"

#include <utility>

#include "common/core/BitHelpers.h"

namespace statusDecoders {

namespace {
bool Bit(int word, int n) {
    return bitHelpers::BitAnd24(word, 1 << n) != 0;
}
}  // namespace

MotorStatus DecodeMotorStatus(int word, const MotorStatusLayout& layout) {
    MotorStatus s;
    s.text = "IDLE";
    const std::pair<int, const char*> texts[] = {
        {0, layout.constantSpeed}, {1, "ACCEL"}, {2, "DECEL"}, {6, "-LIM ERR"}, {7, "+LIM ERR"}};
    // Later entries overwrite earlier ones, so the table order is the priority: with bits 1 and 6
    // both set, the text ends as "-LIM ERR", not "ACCEL".
    for (const auto& [bit, text] : texts) {
        if (Bit(word, bit))
            s.text = text;
    }
    s.posLim = Bit(word, layout.posLim);
    s.home = Bit(word, layout.home);
    s.negLim = Bit(word, layout.negLim);
    s.latchIn = Bit(word, 8);
    s.zIndex = Bit(word, 9);
    return s;
}

std::array<bool, 6> InputLamps(int word) {
    std::array<bool, 6> lit{};
    // The test is inverted: a word of 0 lights all six lamps.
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
