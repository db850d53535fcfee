/*
 * Checks the bit helpers against tables of worked values. AND and OR keep to 24 bits, the shifts
 * behave like multiplying or dividing by a power of two and throw when that fails, and two text
 * helpers cut byte buffers and device replies. Many rows use input for which the C++ operators
 * give another result or none at all, such as negative shift counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "common/core/BitHelpers.h"

using namespace bitHelpers;

namespace {

constexpr std::int32_t kMax32 = 2147483647;
// 2147483648 does not fit a 32-bit int, so the smallest value is reached by a subtraction.
constexpr std::int32_t kMin32 = -2147483647 - 1;

struct BitCase {
    std::int32_t a, b, andResult, orResult;
};

TEST(BitHelpers, BitAnd24AndBitOr24) {
    // 25165825 is 2^24 + 2^23 + 1. Bit 24 is dropped and bit 23 does not count in an operand that
    // large, so AND with 16777215 leaves 1.
    const BitCase cases[] = {
        {1023, 8, 8, 1023},
        {0, 512, 0, 512},
        {16777215, 16777215, 16777215, 16777215},
        {0b1010, 0b0110, 0b0010, 0b1110},
        // Bit 23 of an operand of 2^24 or more never counts; bits 24 and up are dropped.
        {25165825, 16777215, 1, 16777215},
        {16777216, 0, 0, 0},
        {16777216 + 8388608 + 5, 7, 5, 7},
        {33554431, 16777215, 8388607, 16777215},
        {kMax32, 16777215, 8388607, 16777215},
        // A negative operand has no set bit.
        {-1, 255, 0, 255},
        {255, -1, 0, 255},
        {-16777215, -1, 0, 0},
        {kMin32, 8388608, 0, 8388608},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BitAnd24(c.a, c.b), c.andResult) << c.a << " AND " << c.b;
        EXPECT_EQ(BitOr24(c.a, c.b), c.orResult) << c.a << " OR " << c.b;
    }
}

TEST(BitHelpers, OperandsInRangeGiveTheOrdinaryOperations) {
    // 8388608 is bit 23 alone. It counts here because the operand itself is below 2^24.
    for (std::int32_t a : {0, 1, 255, 4096, 8388608, 12345678, 16777215}) {
        for (std::int32_t b : {0, 3, 65535, 8388607, 16777215}) {
            EXPECT_EQ(BitAnd24(a, b), a & b);
            EXPECT_EQ(BitOr24(a, b), a | b);
        }
    }
}

TEST(BitHelpers, ShiftLeft) {
    // The result is value * 2^n, and a half goes to the even neighbour: 5 by -1 is 2.5 and gives
    // 2, while 7 by -1 is 3.5 and gives 4.
    const struct {
        std::int32_t value, n, result;
    } cases[] = {
        {1, 30, 1073741824},  {1, 0, 1},    {-1, 31, kMin32}, {3, 8, 768},
        {-5, 2, -20},         {0, 1023, 0}, {3, -1, 2},       {5, -1, 2},
        {7, -1, 4},           {-3, -1, -2}, {-5, -1, -2},     {1, -1, 0},
        {3, -2, 1},           {6, -2, 2},   {kMax32, -40, 0}, {kMin32, 0, kMin32},
        {65535, 8, 16776960},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftLeft(c.value, c.n), c.result) << c.value << " << " << c.n;
}

TEST(BitHelpers, ShiftLeftOverflows) {
    // 2^31 is one too large but -2^31 fits, so 1 fails at 31 and -1 only at 32. Zero fails at 1024
    // as well, because 2^1024 is beyond a double; 2^1023 in the table above is not.
    for (auto [value, n] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
             {1, 31}, {-1, 32}, {2, 30}, {kMax32, 1}, {kMin32, 1}, {1, 1024}, {0, 1024}}) {
        EXPECT_THROW(shiftLeft(value, n), std::overflow_error) << value << " << " << n;
    }
    // EXPECT_THROW checks the type alone, so the text needs a catch of its own. That this call
    // throws at all is covered by the first pair of the loop.
    try {
        shiftLeft(1, 31);
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
}

TEST(BitHelpers, ShiftRightTruncatesTowardZero) {
    // -5 by 1 is -2.5 and gives -2, where an arithmetic >> would give -3.
    const struct {
        std::int32_t value, n, result;
    } cases[] = {
        {1024, 10, 1}, {-1, 1, 0},      {-5, 1, -2},      {5, 1, 2},        {1023, 10, 0},
        {7, 0, 7},     {kMax32, 30, 1}, {kMin32, 30, -2}, {-1024, 3, -128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftRight(c.value, c.n), c.result) << c.value << " >> " << c.n;
}

TEST(BitHelpers, ShiftRightFailures) {
    // The divisor 2^31 does not fit 32 bits, so the count alone decides and even a zero value
    // fails. A negative count is reported as a division by zero.
    EXPECT_THROW(shiftRight(1, 31), std::overflow_error);
    EXPECT_THROW(shiftRight(0, 5000), std::overflow_error);
    EXPECT_THROW(shiftRight(5, -1), std::domain_error);
    EXPECT_THROW(shiftRight(5, -100), std::domain_error);
    try {
        shiftRight(5, -1);
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "Division by zero");
    }
}

TEST(BitHelpers, ByteArrayToString) {
    std::array<unsigned char, 257> buffer{};
    EXPECT_EQ(ByteArrayToString(buffer), "");

    const std::string product = "ZRN-HVQDEV \xB0";
    std::copy(product.begin(), product.end(), buffer.begin());
    buffer[20] = 'X';  // after the zero: not taken
    EXPECT_EQ(ByteArrayToString(buffer), product);

    buffer.fill('A');
    buffer[256] = 0;
    EXPECT_EQ(ByteArrayToString(buffer), std::string(256, 'A'));
    buffer[256] = 'B';  // no zero at all: still at most 256 characters
    EXPECT_EQ(ByteArrayToString(buffer), std::string(256, 'A'));

    const unsigned char shortBuffer[3] = {'O', 'K', '!'};  // never read past the end
    EXPECT_EQ(ByteArrayToString(shortBuffer), "OK!");
}

TEST(BitHelpers, StripReplyPrefix) {
    // A leading # takes the two characters after it along, whatever they are: "#ab1" leaves "1".
    // Only one prefix goes, so "##01OK" leaves "1OK".
    const struct {
        const char* reply;
        const char* stripped;
    } cases[] = {
        {"#01OK", "OK"}, {"#0", ""},         {"#01", ""},   {"#", ""},         {"", ""},
        {"OK", "OK"},    {"O#01K", "O#01K"}, {"#ab1", "1"}, {"##01OK", "1OK"}, {" #01OK", " #01OK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripReplyPrefix(c.reply), c.stripped) << c.reply;
}

}  // namespace
