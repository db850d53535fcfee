#include "common/core/BitHelpers.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace bitHelpers {

namespace {

constexpr const char* kOverflow = "Overflow";
constexpr const char* kDivisionByZero = "Division by zero";

// The bits the digit-by-digit reading sees: none in a negative value; bits 0-22 as they are; bit 23 only
// when the quotient by 2^23 is exactly 1 (a value of 2^24 or more loses it and everything above).
std::int32_t digits24(std::int32_t v) {
    if (v < 0)
        return 0;
    return (v & 0x7FFFFF) | ((v >> 23) == 1 ? 0x800000 : 0);
}

// 2^n as a double; beyond the double range the power itself overflows.
double powerOfTwo(std::int32_t n) {
    if (n > std::numeric_limits<double>::max_exponent - 1)
        throw std::overflow_error(kOverflow);
    return std::ldexp(1.0, n);
}

// Rounds to the nearest whole number, halves to even, and checks the 32-bit range.
std::int32_t toInt32(double x) {
    const double r = std::nearbyint(x);  // the default rounding mode: to nearest, ties to even
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        throw std::overflow_error(kOverflow);
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace

std::int32_t BitAnd24(std::int32_t a, std::int32_t b) {
    return digits24(a) & digits24(b);
}

std::int32_t BitOr24(std::int32_t a, std::int32_t b) {
    return digits24(a) | digits24(b);
}

std::int32_t shiftLeft(std::int32_t value, std::int32_t n) {
    return toInt32(value * powerOfTwo(n));
}

std::int32_t shiftRight(std::int32_t value, std::int32_t n) {
    const std::int32_t divisor = toInt32(powerOfTwo(n));
    if (divisor == 0)
        throw std::domain_error(kDivisionByZero);
    return value / divisor;  // truncates toward zero
}

std::string ByteArrayToString(std::span<const unsigned char> buffer) {
    std::string text;
    for (size_t i = 0; i < buffer.size() && i < 256 && buffer[i] != 0; ++i) {
        text += static_cast<char>(buffer[i]);
    }
    return text;
}

std::string StripReplyPrefix(const std::string& reply) {
    if (reply.empty() || reply[0] != '#')
        return reply;
    return reply.size() <= 3 ? std::string() : reply.substr(3);
}

}  // namespace bitHelpers
