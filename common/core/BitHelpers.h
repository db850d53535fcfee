// Bit and text helpers of the links: 24-bit bit words, powers-of-two scaling, reply texts.
// Arithmetic failures (overflow, division by zero) are thrown to the caller: std::overflow_error
// and std::domain_error, each carrying its description.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bitHelpers {

// Bitwise AND / OR of the 24-bit digit strings of a and b, taken apart digit by digit from bit 23
// down: a digit counts as set only when its quotient is exactly 1, so an operand of 2^24 or more
// loses its bit 23 and everything above, and a negative operand has no set bit.
std::int32_t BitAnd24(std::int32_t a, std::int32_t b);
std::int32_t BitOr24(std::int32_t a, std::int32_t b);

// value times 2^n, rounded to the nearest whole number with halves to even; a negative n divides.
// Throws std::overflow_error when the product does not fit 32 bits.
std::int32_t shiftLeft(std::int32_t value, std::int32_t n);

// value divided by 2^n, truncated toward zero. Throws std::overflow_error for n of 31 or more and
// std::domain_error (division by zero) for a negative n.
std::int32_t shiftRight(std::int32_t value, std::int32_t n);

// The buffer's bytes before its first zero byte, at most 256 of them, never past its end.
std::string ByteArrayToString(std::span<const unsigned char> buffer);

// reply without its first three characters when it begins with "#", else reply unchanged.
std::string StripReplyPrefix(const std::string& reply);

}  // namespace bitHelpers

