// Interim helpers until the shared ones land.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace bitText {
// Finds the common bits by dividing both numbers by 2^23 down to 1, so both must lie in 0 to
// 2^24-1. For 6 and 3 both quotients are 1 only at 2, which gives 2.
inline int BitAnd24(int a, int b) {
    int r = 0, ra = a, rb = b;
    for (int k = 23; k >= 0; --k) {
        int p = 1 << k, qa = ra / p, qb = rb / p;
        ra -= qa * p;
        rb -= qb * p;
        if (qa == 1 && qb == 1) r += p;
    }
    return r;
}
// Takes a bit when either quotient is 1, so 6 and 3 give 4 + 2 + 1 = 7; the operand range is that
// of BitAnd24.
inline int BitOr24(int a, int b) {
    int r = 0, ra = a, rb = b;
    for (int k = 23; k >= 0; --k) {
        int p = 1 << k, qa = ra / p, qb = rb / p;
        ra -= qa * p;
        rb -= qb * p;
        if (qa == 1 || qb == 1) r += p;
    }
    return r;
}
inline int shiftLeft(int v, int n) { return static_cast<int>(std::nearbyint(v * std::pow(2.0, n))); }
// Division truncates towards zero, unlike an arithmetic shift: -3 by 1 gives -1, not -2.
inline int shiftRight(int v, int n) { return v / static_cast<int>(std::nearbyint(std::pow(2.0, n))); }
inline std::string ByteArrayToString(const unsigned char* b) {
    std::string s;
    // Reading ends at the first zero byte, so a buffer shorter than 256 bytes must contain one.
    for (int i = 0; i < 256 && b[i] != 0; ++i) s += static_cast<char>(b[i]);
    return s;
}
inline std::string StripReplyPrefix(const std::string& r) {
    // "#0142" becomes "42"; a marked reply of three characters or fewer becomes empty.
    if (!r.empty() && r[0] == '#') return r.size() > 3 ? r.substr(3) : std::string();
    return r;
}
}  // namespace bitText

namespace numberText {
inline std::optional<int> ParseReplyInt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll saturates on overlong digits, so they still fail this range test.
    if (*end != 0 || s[0] == ' ' || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}
inline std::optional<int> BoxTextToInt32(const std::string& s) {
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    while (*end == ' ') ++end;
    if (end == s.c_str() || *end != 0) return std::nullopt;
    d = std::nearbyint(d);
    if (d < INT32_MIN || d > INT32_MAX) return std::nullopt;
    return static_cast<int>(d);
}
}  // namespace numberText
