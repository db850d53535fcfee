/*
 * Converts decimal text to 32-bit or 16-bit whole numbers and back, using only string and integer
 * operations. A conversion skips blanks, splits the text into sign, whole and fraction digits,
 * then rounds and range-checks them in 64-bit arithmetic. The outcome travels as a WholeNumber
 * holding a value or a failure, which the require functions turn into exceptions and the reply
 * functions into an empty optional.
 */
#include "common/core/Numbers.h"

#include <limits>
#include <stdexcept>

namespace numbers {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number taken apart: sign, whole digits, fraction digits.
struct Decimal {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

// Reads sign, digits, "." and fraction digits from pos on; false when no digit was found.
bool readDecimal(std::string_view text, size_t& pos, Decimal& d) {
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        d.negative = text[pos++] == '-';
    size_t start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    d.whole = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == '.') {
        start = ++pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        d.fraction = text.substr(start, pos - start);
    }
    return !d.whole.empty() || !d.fraction.empty();
}

// Rounds the exact decimal to a whole number, halves to even, within [min, max].
WholeNumber round(const Decimal& d, std::int64_t min, std::int64_t max) {
    std::string_view whole = d.whole;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    // Leading zeros are already gone, so the length reflects the size of the number. At most 12
    // digits keep magnitude far inside 64 bits, and a longer number exceeds either target range
    // anyway.
    if (whole.size() > 12)
        return {0, Failure::Overflow};
    std::int64_t magnitude = 0;
    for (char c : whole)
        magnitude = magnitude * 10 + (c - '0');

    if (!d.fraction.empty()) {
        const char first = d.fraction.front();
        const bool restNonZero = d.fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
        // The digits decide exactly, without floating point: 2.5 stays 2 because 2 is even, 3.5
        // becomes 4, and 2.501 becomes 3 because a nonzero digit follows the 5.
        if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 == 1)))
            ++magnitude;
    }
    const std::int64_t value = d.negative ? -magnitude : magnitude;
    // The range applies to the rounded, signed value: for 16 bits 32767.4 fits as 32767, while
    // 32767.5 becomes 32768 and overflows.
    if (value < min || value > max)
        return {0, Failure::Overflow};
    return {static_cast<std::int32_t>(value), Failure::None};
}

WholeNumber convert(std::string_view text, std::int64_t min, std::int64_t max) {
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // Tested before the digits are read, since readDecimal would turn a blank text into
    // NotANumber.
    if (pos == text.size())
        return {0, Failure::Empty};
    Decimal d;
    if (!readDecimal(text, pos, d))
        return {0, Failure::NotANumber};
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // Text left after the trailing blanks, as in "12 3" or "1e5", rejects the whole input.
    if (pos != text.size())
        return {0, Failure::NotANumber};
    return round(d, min, max);
}

std::int32_t require(const WholeNumber& n) {
    switch (n.failure) {
        case Failure::None:
            return n.value;
        case Failure::Overflow:
            throw std::overflow_error(n.description());
        default:
            throw std::invalid_argument(WholeNumber{0, Failure::NotANumber}.description());
    }
}

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kMax16 = std::numeric_limits<std::int16_t>::max();

}  // namespace

std::string WholeNumber::description() const {
    switch (failure) {
        case Failure::None:
            return {};
        case Failure::Overflow:
            return "Overflow";
        default:
            return "Type mismatch";
    }
}

WholeNumber toInt32(std::string_view text) {
    return convert(text, kMin32, kMax32);
}
WholeNumber toInt16(std::string_view text) {
    return convert(text, kMin16, kMax16);
}

std::int32_t requireInt32(std::string_view text) {
    return require(toInt32(text));
}
std::int16_t requireInt16(std::string_view text) {
    // The cast loses nothing: toInt16 has already limited the value to the 16-bit range.
    return static_cast<std::int16_t>(require(toInt16(text)));
}

std::optional<std::int32_t> replyInt32(std::string_view reply, ReplyForm form) {
    if (form == ReplyForm::Digits) {
        const size_t first = reply.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return std::nullopt;
        // Only spaces are trimmed here, so a tab fails the digit test below although toInt32 would
        // skip it.
        reply = reply.substr(first, reply.find_last_not_of(' ') - first + 1);
        const size_t sign = (reply[0] == '-' || reply[0] == '+') ? 1 : 0;
        // The first test catches a lone sign, which has no characters left to search.
        if (sign == reply.size() || reply.find_first_not_of("0123456789", sign) != std::string_view::npos)
            return std::nullopt;
    }
    const auto n = toInt32(reply);
    if (!n)
        return std::nullopt;
    return n.value;
}

bool isOne(std::string_view reply) {
    // An unreadable reply gives an empty optional, which never equals 1. Rounding applies first,
    // so "1.4" counts as one.
    return replyInt32(reply) == 1;
}

std::optional<bool> replyState(std::string_view reply) {
    const auto value = replyInt32(reply, ReplyForm::Digits);
    // An empty optional differs from both 0 and 1, so it returns here and the dereference below
    // always has a value.
    if (value != 0 && value != 1)
        return std::nullopt;
    return *value == 1;
}

std::string plainText(long long n) {
    return std::to_string(n);
}

std::string blankText(long long n) {
    return n >= 0 ? " " + std::to_string(n) : std::to_string(n);
}

}  // namespace numbers
