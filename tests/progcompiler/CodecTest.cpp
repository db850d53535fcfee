/*
 * Checks the conversion between compiled lines and six-byte records, then two text and number
 * helpers of the same library. One table drives both directions: a line is encoded and compared
 * with its bytes, and those bytes are decoded and compared with a text of their own. Further tests
 * fix what happens to an empty line, to malformed lines and to fractions. The tests share no
 * state, so they may run in any order.
 */
#include <gtest/gtest.h>

#include "progcompiler/lib/codec.h"
#include "tests/support/Printable.h"

namespace {

using compiler::decodeRecord;
using compiler::encodeRecord;
using compiler::Record;

struct CodecCase {
    std::string text;     // the compiled line
    Record bytes;         // its record
    // Differs from text where the record cannot hold what was written: AM comes back as AM0, and
    // JC1$-2 as JC1$16777214, which is 2^24 - 2.
    std::string decoded;  // what the record decodes to
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CodecCase.
void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << printable::Quoted(c.text);
}

class RecordCodec : public ::testing::TestWithParam<CodecCase> {};

TEST_P(RecordCodec, EncodesAndDecodes) {
    const auto& c = GetParam();
    const auto r = encodeRecord(c.text);
    // Has to be an ASSERT: the next line dereferences r, which is undefined for an empty optional.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.bytes) << c.text;
    // Decodes the expected bytes and not *r, so an encoding error cannot also disturb this check.
    EXPECT_EQ(decodeRecord(c.bytes), c.decoded);
}

// Numbers are stored low byte first. In &12$3000 the code 12 fills byte 1 and 3000 = 0x0BB8
// becomes B8 0B 00 00. The conditional jumps JC, JU and JW put their condition in byte 2, which
// leaves three bytes for the distance.
INSTANTIATE_TEST_SUITE_P(
    Vectors, RecordCodec,
    ::testing::Values(
        CodecCase{"&12$3000", {0x26, 0x0C, 0xB8, 0x0B, 0x00, 0x00}, "&12$3000"},
        CodecCase{"&84$-1", {0x26, 84, 0xFF, 0xFF, 0xFF, 0xFF}, "&84$-1"},
        // Whole 32-bit values, no single-precision rounding.
        CodecCase{"&84$25600001", {0x26, 84, 0x01, 0xA0, 0x86, 0x01}, "&84$25600001"},
        CodecCase{"&84$2147483647", {0x26, 84, 0xFF, 0xFF, 0xFF, 0x7F}, "&84$2147483647"},
        CodecCase{"&0$-2147483648", {0x26, 0, 0x00, 0x00, 0x00, 0x80}, "&0$-2147483648"},
        CodecCase{"&255$16777217", {0x26, 255, 0x01, 0x00, 0x00, 0x01}, "&255$16777217"},
        CodecCase{"JC1$14", {0x4A, 0x43, 0x01, 0x0E, 0x00, 0x00}, "JC1$14"},
        // A backward jump keeps 24 bits and decodes unsigned.
        CodecCase{"JC1$-2", {0x4A, 0x43, 0x01, 0xFE, 0xFF, 0xFF}, "JC1$16777214"},
        CodecCase{"JU2$-7", {'J', 'U', 2, 0xF9, 0xFF, 0xFF}, "JU2$16777209"},
        CodecCase{"JW3$2", {'J', 'W', 3, 2, 0, 0}, "JW3$2"},
        CodecCase{"WX0", {0x57, 0x58, 0, 0, 0, 0}, "WX0"}, CodecCase{"SE", {0x53, 0x45, 0, 0, 0, 0}, "SE"},
        CodecCase{"XX", {'X', 'X', 0, 0, 0, 0}, "XX"}, CodecCase{"GS5", {0x47, 0x53, 0x05, 0, 0, 0}, "GS5"},
        CodecCase{"AM", {'A', 'M', 0, 0, 0, 0}, "AM0"}, CodecCase{"JR14", {'J', 'R', 14, 0, 0, 0}, "JR14"},
        CodecCase{"JM-14", {'J', 'M', 0xF2, 0xFF, 0xFF, 0xFF}, "JM-14"},
        CodecCase{"CV-5", {'C', 'V', 0xFB, 0xFF, 0xFF, 0xFF}, "CV-5"},
        CodecCase{"VR12", {'V', 'R', 12, 0, 0, 0}, "VR12"}));

// No text is reported by an empty optional, unlike malformed text, which throws.
TEST(RecordCodec, EmptyTextHasNoRecord) {
    EXPECT_FALSE(encodeRecord("").has_value());
}

TEST(RecordCodec, EndRecordDecodesToDollarText) {
    const Record end{'$', '$', '$', '$', '$', '$'};
    EXPECT_EQ(decodeRecord(end)[0], '$');
}

class BadRecord : public ::testing::TestWithParam<std::string> {};

TEST_P(BadRecord, FailsToEncode) {
    EXPECT_THROW(encodeRecord(GetParam()), compiler::EncodeError) << GetParam();
}

// The limits are tested one step outside: codes 256 and -1 do not fit a byte, and 2147483648 and
// -2147483649 do not fit 32 signed bits.
INSTANTIATE_TEST_SUITE_P(Texts, BadRecord,
                         ::testing::Values("&256$1", "&-1$1", "&$5", "&x$5", "&84", "&84$12a",
                                           "&84$2147483648", "&84$-2147483649", "JCx$2", "JC1", "GSx", "X"));

// Rounding halves away from zero would give 3 for 2.5 and -1 for -0.5; cutting off would give 3
// for 3.5.
TEST(RecordCodec, FractionsRoundHalvesToEven) {
    EXPECT_EQ(*encodeRecord("&1$2.5"), (Record{'&', 1, 2, 0, 0, 0}));
    EXPECT_EQ(*encodeRecord("&1$3.5"), (Record{'&', 1, 4, 0, 0, 0}));
    EXPECT_EQ(*encodeRecord("&1$-0.5"), (Record{'&', 1, 0, 0, 0, 0}));
}

struct SplitCase {
    // Counted from 1: start 4 in CIR1:2:3 skips CIR and splits 1:2:3.
    int start;
    std::string text;
    std::vector<std::string> parts;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << printable::Quoted(c.text) << " from " << c.start;
}

class SplitColon : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitColon, Splits) {
    const auto& c = GetParam();
    auto expected = c.parts;
    // The result carries the number of parts as text in front, so A: gives "2", "A" and an empty
    // part.
    expected.insert(expected.begin(), std::to_string(c.parts.size()));
    EXPECT_EQ(compiler::splitColon(c.start, c.text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitColon,
    ::testing::Values(
        SplitCase{1, "X:Y", {"X", "Y"}}, SplitCase{1, "", {""}}, SplitCase{1, "A:", {"A", ""}},
        SplitCase{4, "CIR1:2:3", {"1", "2", "3"}},
        // More than ten parts are kept for the caller to reject.
        SplitCase{1, "1:2:3:4:5:6:7:8:9:10:11", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}));

// The value is halved once per step and then rounded: 1000 over three steps is 125. A count of
// zero or less skips the halving but not the rounding, as 2.5 giving 2 shows.
TEST(ShiftRightReal, HalvesAndRounds) {
    EXPECT_EQ(compiler::shiftRightReal(-16777216.0, 24), -1);
    EXPECT_EQ(compiler::shiftRightReal(1000.0, 3), 125);
    EXPECT_EQ(compiler::shiftRightReal(5.0, 1), 2);  // 2.5 to even
    EXPECT_EQ(compiler::shiftRightReal(7.0, 1), 4);  // 3.5 to even
    EXPECT_EQ(compiler::shiftRightReal(1000.0, 0), 1000);
    EXPECT_EQ(compiler::shiftRightReal(1000.0, -2), 1000);  // no halving, no doubling
    EXPECT_EQ(compiler::shiftRightReal(1000.0, -0.4), 1000);
    EXPECT_EQ(compiler::shiftRightReal(2.5, -1), 2);
}

}  // namespace
