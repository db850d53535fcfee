#include "SetupText.h"

#include <limits>

namespace setupText {

namespace {

struct Decimal {
    bool negative = false;
    std::string whole;     // digits before the point (may be empty)
    std::string fraction;  // digits after the point (may be empty)
};

std::optional<Decimal> parseDecimal(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    Decimal d;
    if (i < n && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    while (i < n && text[i] >= '0' && text[i] <= '9') d.whole += text[i++];
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') d.fraction += text[i++];
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n || (d.whole.empty() && d.fraction.empty())) return std::nullopt;
    return d;
}

// The digits as a signed 32-bit value, nullopt when it does not fit.
std::optional<std::int32_t> toInt32(bool negative, const std::string& digits, bool addOne) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::int64_t{1} << 32) return std::nullopt;
    }
    if (addOne) ++value;
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string RemoveControlChars(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) out += c;
    }
    return out;
}

std::optional<std::int32_t> WholeNumber(const std::string& text) {
    const auto d = parseDecimal(text);
    if (!d || d->whole.empty() || text.find('.') != std::string::npos) return std::nullopt;
    return toInt32(d->negative, d->whole, false);
}

bool IsNumber(const std::string& text) { return parseDecimal(text).has_value(); }

std::optional<std::int32_t> RoundToWhole(const std::string& text) {
    const auto d = parseDecimal(text);
    if (!d) return std::nullopt;
    bool up = false;
    if (!d->fraction.empty() && d->fraction[0] >= '5') {
        const bool exactHalf = d->fraction[0] == '5' && d->fraction.find_first_not_of('0', 1) == std::string::npos;
        const bool wholeOdd = !d->whole.empty() && (d->whole.back() - '0') % 2 == 1;
        up = !exactHalf || wholeOdd;
    }
    return toInt32(d->negative, d->whole, up);
}

}  // namespace setupText
