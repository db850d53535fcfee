/*
 * Feeds short literal tokens to the functions of operands.h and compares each answer with a fixed
 * expectation, so the tables here record where the accepted syntax ends. The tokens run from
 * classifying (is it a variable, does it start like a number) through converting a value to
 * choosing the register slot that a name reads. Several tokens come back in more than one test,
 * because a test that admits a token does not promise that the matching conversion takes it. No
 * test shares state with another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "progcompiler/lib/operands.h"

namespace compiler {
namespace {

// -1 is the answer for "no variable", which keeps V0 apart from a refusal. Leading zeros drop out
// (V007 gives 7), and one character that is no digit spoils the whole token: V1A2 gives -1, not 1.
TEST(IsVar, IsVFollowedByDigitsOnly) {
    struct Case {
        const char* token;
        std::int32_t var;
    } cases[] = {{"V7", 7}, {"V007", 7}, {"V0", 0},     {"V100", 100}, {"V1A2", -1},
                 {"V", -1}, {"VAR", -1}, {"V2^V3", -1}, {"V1.5", -1},  {"X1", -1},
                 {" ", -1}, {"", -1},    {"V-1", -1},   {"v1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(isVar(c.token), c.var) << c.token;
    EXPECT_EQ(isVar("V40000"), 40000);
    // An index too large for 32 bits stops at the maximum; it neither wraps around nor turns into
    // the -1 of a refused token.
    EXPECT_EQ(isVar("V99999999999"), std::numeric_limits<std::int32_t>::max());
}

TEST(IsNumber, ExaminesOnlyTheLeadingDigits) {
    // One digit after an optional minus is enough, whatever follows. A true answer is therefore no
    // promise of a value: 12AB and 1E99 pass here, while numberValue gives none for them.
    for (const char* yes : {"5", "-12", "007", "12AB", "1E99", "3:4"})
        EXPECT_TRUE(isNumber(yes)) << yes;
    for (const char* no : {"-", "+5", "V1", " ", "", "-A1", ".5"})
        EXPECT_FALSE(isNumber(no)) << no;
}

// A tie goes to the even neighbour (2.5 gives 2, 3.5 gives 4), and anything past the tie rounds up
// (2.51 gives 3). The range applies to the rounded value: 2147483647.5 would become 2147483648, so
// it has none. Leading zeros do not count towards the range, and an exponent is refused even where
// the number would fit, as in 1E3.
TEST(NumberValue, ConvertsWholeTokensWithHalvesToEven) {
    struct Case {
        const char* token;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"5", 5},
        {"007", 7},
        {"-5", -5},
        {"-0", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"2.51", 3},
        {"0.5", 0},
        {"1.5", 2},
        {"0.05", 0},
        {"1E3", std::nullopt},

        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"0000000000002147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"2147483647.5", std::nullopt},
        {"12AB", std::nullopt},
        {"1E99", std::nullopt},
        {"1E", std::nullopt},
        {"1:2", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberValue(c.token), c.value) << c.token;
}

TEST(ConvertToken, VariablesConstantsAndNothingElse) {
    EXPECT_EQ(convertToken("V07"), "VR7");
    EXPECT_EQ(convertToken("007"), "CV7");
    EXPECT_EQ(convertToken("-5"), "CV-5");
    EXPECT_EQ(convertToken("4.5"), "CV4");
    // Two kinds of refusal: an empty string for a token that is neither variable nor number, so a
    // caller can try it as a register, and an exception for one that starts like a number but has
    // no value.
    EXPECT_EQ(convertToken("PX"), "");
    EXPECT_THROW(convertToken("12AB"), ConversionError);
    EXPECT_THROW(convertToken("1E99"), ConversionError);
}

// Family name and index of each register read; no value for a token the families do not take.
TEST(ConvertRegister, FamiliesInCallerOrder) {
    // The index is not always a digit of the token. SYNSTATU and SLSZ take it from the axis letter
    // (U is 3, Z is 2), while HSPDU, MIOU and PWM2 give 0 in spite of their last character.
    struct Case {
        const char* token;
        Slot slot;
        const char* index;
    } cases[] = {
        {"PX", Slot::PX_read, "0"},           {"EU", Slot::EU_read, "0"},
        {"EA", Slot::EA_read, "0"},           {"DX", Slot::DX_read, "0"},
        {"DO", Slot::DO_read, "0"},           {"DO3", Slot::DObit_read, "3"},
        {"EO", Slot::EO_read, "0"},           {"EO4", Slot::EObit_read, "4"},
        {"DI", Slot::DI_read, "0"},           {"DI7", Slot::DIbit_read, "7"},
        {"AI2", Slot::AI_read, "2"},          {"AO1", Slot::AO_read, "1"},
        {"TPE", Slot::TPE_read, "0"},         {"DECY", Slot::DECY_read, "0"},
        {"HSPDU", Slot::HSPDU_read, "0"},     {"RWSTAT", Slot::RWSTAT_read, "0"},
        {"PSZ", Slot::PSZ_read, "0"},         {"TR", Slot::TR_read, "0"},
        {"SYNSTAT", Slot::SYNSTAT_read, "0"}, {"SYNSTATU", Slot::SYNSTAT_read, "3"},
        {"MSTY", Slot::MSTY_read, "0"},       {"MIOU", Slot::MIOU_read, "0"},
        {"SLSZ", Slot::SLS_read, "2"},        {"LTPZ", Slot::LTP_read, "2"},
        {"LTS", Slot::LTS_read, "0"},         {"BUFA", Slot::BUFA_read, "0"},
        {"PWM1", Slot::PWM_read, "0"},        {"PWM2", Slot::PWM_read, "0"},
        {"POLX", Slot::POLX_read, "0"},
    };
    for (const Case& c : cases) {
        std::optional<RegisterRead> read = convertRegister(c.token);
        // Ends the test on an empty result, because the next lines dereference it.
        ASSERT_TRUE(read) << c.token;
        EXPECT_EQ(read->slot, c.slot) << c.token;
        EXPECT_EQ(read->index, c.index) << c.token;
    }
    // Tokens a test admits but no converter knows, and tokens no family admits.
    for (const char* none : {"DY", "PXA", "EO5", "LTX", "MSTA", "DO9", "V1", "5", "SYNTIME", "DN", "SO"}) {
        EXPECT_FALSE(convertRegister(none)) << none;
    }
}

// These tests are wider than convertRegister in places: DY and PXA pass isPOS and EO5 passes
// isInput, yet none of the three converts.
TEST(RegisterTests, AdmitWhatTheFamiliesName) {
    EXPECT_TRUE(isPOS("DY"));
    EXPECT_TRUE(isPOS("PXA"));
    EXPECT_FALSE(isOutput("DO9"));
    EXPECT_FALSE(isInput("DO9"));
    EXPECT_FALSE(isEOutput("EO5"));
    EXPECT_TRUE(isInput("EO5"));
    EXPECT_FALSE(isMST("MSTA"));
    EXPECT_TRUE(isMST("LTX"));
    EXPECT_FALSE(isPWM("PWM3"));
    EXPECT_FALSE(isPOL("POLXY"));
}

// convertRegister gives no value for these two names, so they are reached only through this call.
TEST(ConvertDeviceName, DnReadsTheDeviceNumberAndSoTheSoRegister) {
    EXPECT_EQ(convertDeviceName("DN")->slot, Slot::DN_read);
    EXPECT_EQ(convertDeviceName("SO")->slot, Slot::SO_read);
}

// 0 stands for X and also for any unknown character tried here, so the result cannot tell the two
// apart.
TEST(AxisChar, LettersAndAnythingElse) {
    EXPECT_EQ(axisChar('X'), 0);
    EXPECT_EQ(axisChar('Y'), 1);
    EXPECT_EQ(axisChar('Z'), 2);
    EXPECT_EQ(axisChar('U'), 3);
    EXPECT_EQ(axisChar('A'), 0);
    EXPECT_EQ(axisChar('\0'), 0);
}

// The answer depends on word and operator together: HSPD passes with "=" and fails with "+". TR
// and DELAY fail even with "=", so a caller has to handle those assignments elsewhere.
TEST(CheckSingleHelper, ParameterWrites) {
    for (const char* word : {"TOC", "BDT", "SLX", "DL", "TPE", "ACCX", "DEC", "HSPD", "LSPDY", "SSPDM",
                             "KPAR1", "CPAR8", "APAR3"}) {
        EXPECT_TRUE(checkSingleHelper(word, "=")) << word;
    }
    EXPECT_FALSE(checkSingleHelper("HSPD", "+"));
    EXPECT_FALSE(checkSingleHelper("TR", "="));
    EXPECT_FALSE(checkSingleHelper("DELAY", "="));
}

}  // namespace
}  // namespace compiler
