// The ZRN-HV status words.
#include <gmock/gmock.h>

#include "common/core/StatusDecoders.h"
#include "tests/support/Printable.h"

using statusDecoders::DecodeMotorStatus;
using ::testing::ElementsAre;

namespace {

// One status word with everything expected of it: the state text and the five lamps, in the order
// the rows below fill them.
struct MotorCase {
    int word;
    const char* text;
    bool home, negLim, posLim, latchIn, zIndex;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MotorCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const MotorCase& c, std::ostream* os) {
    *os << "word " << c.word << " " << printable::Quoted(c.text);
}

class MotorStatusWords : public ::testing::TestWithParam<MotorCase> {};

TEST_P(MotorStatusWords, GiveTheStateTextAndLamps) {
    const auto s = DecodeMotorStatus(GetParam().word);
    EXPECT_EQ(s.text, GetParam().text);
    EXPECT_EQ(s.home, GetParam().home);
    EXPECT_EQ(s.negLim, GetParam().negLim);
    EXPECT_EQ(s.posLim, GetParam().posLim);
    EXPECT_EQ(s.latchIn, GetParam().latchIn);
    EXPECT_EQ(s.zIndex, GetParam().zIndex);
}

// The words are written as sums of their bits. 3 is 1 + 2 and reads ACCEL, 5 is 1 + 4 and reads
// DECEL, so the higher bit outranks the 1. Limit lamps and limit texts come from different bits:
// 16 + 64 lights negLim and reads -LIM ERR, while 192, which is 64 + 128, lights no lamp, and
// there +LIM ERR wins over -LIM ERR. A limit text also outranks motion, as 32 + 128 + 2 shows.
INSTANTIATE_TEST_SUITE_P(
    Words, MotorStatusWords,
    ::testing::Values(MotorCase{0, "IDLE", false, false, false, false, false},
                      MotorCase{1, "CONST", false, false, false, false, false},
                      MotorCase{3, "ACCEL", false, false, false, false, false},
                      MotorCase{5, "DECEL", false, false, false, false, false},
                      MotorCase{8, "IDLE", true, false, false, false, false},
                      MotorCase{16 + 64, "-LIM ERR", false, true, false, false, false},
                      MotorCase{32 + 128 + 2, "+LIM ERR", false, false, true, false, false},
                      MotorCase{192, "+LIM ERR", false, false, false, false, false},
                      MotorCase{256 + 512 + 4, "DECEL", false, false, false, true, true},
                      MotorCase{-1, "IDLE", false, false, false, false,
                                false},  // a negative word has no bit set
                      MotorCase{16777216 + 1, "CONST", false, false, false, false, false}));

// Input lamps are inverted. 1 + 8 sets bits 0 and 3, so the first and fourth lamps go dark and the
// other four stay lit. 64 is bit 6, just past the six inputs, and changes nothing.
TEST(DigitalWords, InputLampsAreLitByAZeroBit) {
    EXPECT_THAT(statusDecoders::InputLamps(0), ElementsAre(true, true, true, true, true, true));
    EXPECT_THAT(statusDecoders::InputLamps(63), ElementsAre(false, false, false, false, false, false));
    EXPECT_THAT(statusDecoders::InputLamps(1 + 8), ElementsAre(false, true, true, false, true, true));
    EXPECT_THAT(statusDecoders::InputLamps(64), ElementsAre(true, true, true, true, true, true));
}

// 7 also sets bit 2, which has no output lamp and is ignored.
TEST(DigitalWords, OutputLampsAreLitByAOneBit) {
    EXPECT_THAT(statusDecoders::OutputLamps(0), ElementsAre(false, false));
    EXPECT_THAT(statusDecoders::OutputLamps(1), ElementsAre(true, false));
    EXPECT_THAT(statusDecoders::OutputLamps(2), ElementsAre(false, true));
    EXPECT_THAT(statusDecoders::OutputLamps(7), ElementsAre(true, true));
}

// The second argument is the number of lamps, lowest bit first. 8 + 2 with three lamps loses the 8
// and lights only the second. A plain bit mask would light all three for -1, so a negative word
// has to be handled apart.
TEST(DigitalWords, BitLampsFollowTheLowBitsOnly) {
    EXPECT_THAT(statusDecoders::BitLamps(5, 3), ElementsAre(true, false, true));
    EXPECT_THAT(statusDecoders::BitLamps(8 + 2, 3), ElementsAre(false, true, false));
    EXPECT_THAT(statusDecoders::BitLamps(32 + 1, 6), ElementsAre(true, false, false, false, false, true));
    EXPECT_THAT(statusDecoders::BitLamps(-1, 3), ElementsAre(false, false, false));  // no set bit
}

}  // namespace
