/*
 * Checks how text from an entry box or a device reply is turned into a whole number, and how a
 * number is turned back into text. The same kinds of text go through several ways in, which differ
 * in how they report trouble: a failure code beside the value, an exception, or an empty optional.
 * Tables of text and expected result cover rounding, the ends of the range and malformed input. No
 * test depends on another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include "common/core/Numbers.h"

using numbers::Failure;

namespace {

// The value counts only when the failure is None; the 0 in the failing rows is a filler that is
// not compared.
struct Case {
    const char* text;
    std::int32_t value;
    Failure failure;
};

TEST(Numbers, BoxTextToInt32) {
    // Rounding comes before the range check: "-2147483648.5" goes to the even -2147483648 and
    // fits, while "2147483647.5" goes to 2147483648 and overflows. The long fractions guard
    // against going through a double, where 2.50000000000000000001 becomes exactly 2.5 and would
    // round to 2 instead of 3. The lowest value is written as -2147483647 - 1 because 2147483648
    // alone does not fit an int.
    const Case cases[] = {
        {"1500", 1500, Failure::None},
        {"  -42  ", -42, Failure::None},
        {"+7", 7, Failure::None},
        {"\t12\t", 12, Failure::None},
        {"0050", 50, Failure::None},
        // Halves go to the even neighbour; other fractions to the nearest.
        {"1500.5", 1500, Failure::None},
        {"1501.5", 1502, Failure::None},
        {"-2.5", -2, Failure::None},
        {"-3.5", -4, Failure::None},
        {"2.50000000000000000001", 3, Failure::None},
        {"2.4999999999999999999", 2, Failure::None},
        {"0.5", 0, Failure::None},
        {".5", 0, Failure::None},
        {".51", 1, Failure::None},
        {"7.", 7, Failure::None},
        {"-0.4", 0, Failure::None},
        {"2147483647", 2147483647, Failure::None},
        {"-2147483648", -2147483647 - 1, Failure::None},
        {"2147483647.4", 2147483647, Failure::None},
        {"-2147483648.5", -2147483647 - 1, Failure::None},
        {"00000000000000000012", 12, Failure::None},
        // Out of range after rounding.
        {"2147483647.5", 0, Failure::Overflow},
        {"2147483648", 0, Failure::Overflow},
        {"-2147483649", 0, Failure::Overflow},
        {"99999999999999999999", 0, Failure::Overflow},
        // Not a number.
        {"abc", 0, Failure::NotANumber},
        {"12abc", 0, Failure::NotANumber},
        {"1 2", 0, Failure::NotANumber},
        {"--1", 0, Failure::NotANumber},
        {"- 1", 0, Failure::NotANumber},
        {"+", 0, Failure::NotANumber},
        {".", 0, Failure::NotANumber},
        {"1.2.3", 0, Failure::NotANumber},
        {"1e3", 0, Failure::NotANumber},
        {"0x10", 0, Failure::NotANumber},
        {"12\r", 0, Failure::NotANumber},
        // Empty is its own case.
        {"", 0, Failure::Empty},
        {"   ", 0, Failure::Empty},
    };
    for (const auto& c : cases) {
        const auto n = numbers::toInt32(c.text);
        EXPECT_EQ(n.failure, c.failure) << '"' << c.text << '"';
        if (c.failure == Failure::None) {
            EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        }
        EXPECT_EQ(n.ok(), c.failure == Failure::None);
    }
}

TEST(Numbers, BoxTextToInt16) {
    EXPECT_EQ(numbers::toInt16("32767").value, 32767);
    EXPECT_EQ(numbers::toInt16("-32768").value, -32768);
    // A half goes to the even neighbour here too: 32766.5 gives 32766, but 32767.5 gives 32768,
    // one past the top of the range.
    EXPECT_EQ(numbers::toInt16("32766.5").value, 32766);
    EXPECT_EQ(numbers::toInt16("32767.5").failure, Failure::Overflow);
    EXPECT_EQ(numbers::toInt16("40000").failure, Failure::Overflow);
    EXPECT_EQ(numbers::toInt16("x").failure, Failure::NotANumber);
}

TEST(Numbers, RequireThrowsTheRunTimeErrors) {
    EXPECT_EQ(numbers::requireInt32(" 226 "), 226);
    EXPECT_EQ(numbers::requireInt16("12"), 12);
    // Caught by hand because the text of the error matters as well as its type. FAIL is reached
    // only if nothing was thrown.
    try {
        numbers::requireInt32("V22");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Type mismatch");
    }
    // Empty text has a failure code of its own, yet it throws the same exception type as text that
    // is no number.
    EXPECT_THROW(numbers::requireInt32(""), std::invalid_argument);
    try {
        // 70000 would fit 32 bits, so it is the 16-bit range that makes this throw.
        numbers::requireInt16("70000");
        FAIL();
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
}

TEST(Numbers, ReplyAsWholeNumber) {
    // A reply with anything after the number is no number, and so is "?".
    EXPECT_EQ(numbers::replyInt32(" 12 "), 12);
    // Fractions in a reply round as in box text, so 2.5 gives the even 2.
    EXPECT_EQ(numbers::replyInt32("2.5"), 2);
    EXPECT_EQ(numbers::replyInt32("12 mm"), std::nullopt);
    EXPECT_EQ(numbers::replyInt32("?"), std::nullopt);
    EXPECT_EQ(numbers::replyInt32(""), std::nullopt);
    // Overflow, empty text and text that is no number all give the same empty result, so a caller
    // cannot tell them apart.
    EXPECT_EQ(numbers::replyInt32("2147483648"), std::nullopt);
    EXPECT_TRUE(numbers::isOne("1"));
    // The comparison is by value, not by spelling.
    EXPECT_TRUE(numbers::isOne("1.0"));
    EXPECT_FALSE(numbers::isOne("0"));
    EXPECT_FALSE(numbers::isOne("?1"));
}

TEST(Numbers, AStateReplyIsZeroOrOneAndNothingElse) {
    // Blanks around the digit are accepted, but a fraction is not rounded to a state: "0.6" would
    // round to 1 and still gives nothing.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"1", true},          {" 0 ", false},       {"0.6", std::nullopt}, {"2", std::nullopt},
        {"-1", std::nullopt}, {"?", std::nullopt},  {"", std::nullopt},    {"1x", std::nullopt},
    };
    for (const auto& [reply, state] : cases)
        EXPECT_EQ(numbers::replyState(reply), state) << reply;
}

TEST(Numbers, ReplyOfDigitsOnly) {
    using numbers::ReplyForm;
    // The stricter form keeps the sign, the surrounding blanks and the range check, but refuses a
    // decimal point even with nothing after it, and a tab, which box text allows.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"-150", -150},
        {"+7", 7},
        {" 12 ", 12},
        {"1.5", std::nullopt},
        {"12.", std::nullopt},
        {"\t12", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1 2", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [reply, value] : cases)
        EXPECT_EQ(numbers::replyInt32(reply, ReplyForm::Digits), value) << '"' << reply << '"';
}

// The blank stands where a minus sign would, so the two forms differ only for zero and above: 57
// gives "57" and " 57", while -3 gives "-3" in both.
TEST(Numbers, NumberTextWithAndWithoutTheLeadingBlank) {
    const struct {
        long long n;
        const char* plain;
        const char* blank;
    } cases[] = {
        {0, "0", " 0"},
        {57, "57", " 57"},
        {-3, "-3", "-3"},
        {2147483647, "2147483647", " 2147483647"},
        {-2147483648LL, "-2147483648", "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbers::plainText(c.n), c.plain);
        EXPECT_EQ(numbers::blankText(c.n), c.blank);
    }
}

// Empty text and text that is no number share one description, so code that must tell them apart
// has to look at the failure code. Success gives an empty description.
TEST(Numbers, DescriptionsNameTheFailure) {
    EXPECT_EQ(numbers::toInt32("1").description(), "");
    EXPECT_EQ(numbers::toInt32("x").description(), "Type mismatch");
    EXPECT_EQ(numbers::toInt32("").description(), "Type mismatch");
    EXPECT_EQ(numbers::toInt32("9999999999").description(), "Overflow");
}

}  // namespace
