/*
 * Turns compiled lines into six-byte records and back, next to small helpers for numbers, colon
 * lists and files. encodeRecord picks one of three layouts from the leading characters: an opcode
 * after "&", a jump with a condition digit, or two plain characters with a value. Operands go
 * through valueOf to parseInt32 and are stored low byte first. decodeRecord tests the same leading
 * bytes to rebuild the text, so a change of layout has to be made in both. Nothing is kept between
 * calls.
 */
#include "progcompiler/lib/codec.h"

#include <cmath>
#include <cstdlib>

#include "platform/TextFile.h"

namespace compiler {

std::optional<std::int32_t> parseInt32(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    std::size_t intDigits = i - digitsStart;
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        fracDigits = i - fracStart;
    }
    if (i != text.size() || intDigits + fracDigits == 0)
        return std::nullopt;
    if (fracDigits == 0) {
        // Whole numbers exactly, without a floating detour.
        std::int64_t v = 0;
        for (std::size_t k = digitsStart; k < i; ++k) {
            v = v * 10 + (text[k] - '0');
            // The limit is one above INT32_MAX so that the digits of -2147483648 still pass; the
            // sign is applied afterwards. Stopping here also keeps a long run of digits from
            // overflowing the 64-bit sum.
            if (v > 2147483648LL)
                return std::nullopt;
        }
        if (negative)
            v = -v;
        if (v > INT32_MAX || v < INT32_MIN)
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    const double d = std::strtod(text.c_str(), nullptr);
    // For example 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);  // halves to even in the default rounding mode
    // Tested after rounding: 2147483647.5 rounds up to 2147483648 and is refused.
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

namespace {

// An absent operand counts as 0, so an instruction of two characters alone still fills its value
// bytes. The whole line is passed in just for the error message.
std::int32_t valueOf(const std::string& text, const std::string& line) {
    if (text.empty())
        return 0;
    auto v = parseInt32(text);
    if (!v)
        throw EncodeError("Invalid value in instruction: " + line);
    return *v;
}

// Second letters that give a J line the jump layout. Encoding and decoding share this test, so
// both agree on which J records hold a condition and a distance.
bool isJumpKind(char c) {
    return c == 'C' || c == 'I' || c == 'E' || c == 'W' || c == 'U';
}

// Stores the lowest bytes of v from index from upward: 300 in four bytes becomes 44, 1, 0, 0.
void putLittleEndian(Record& r, int from, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        r[from + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace

std::optional<Record> encodeRecord(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    Record r{};
    if (text[0] == '&') {
        const auto dollar = text.find('$');
        if (dollar == std::string::npos)
            throw EncodeError("Missing $ in instruction: " + text);
        const std::string opcode = text.substr(1, dollar - 1);
        auto code = parseInt32(opcode);
        // parseInt32 rounds fractions, so without the test for a dot an opcode of 12.4 would pass
        // as 12.
        if (opcode.empty() || opcode.find('.') != std::string::npos || !code || *code < 0 || *code > 255) {
            throw EncodeError("Invalid opcode in instruction: " + text);
        }
        r[0] = '&';
        r[1] = static_cast<std::uint8_t>(*code);
        // "&12$300" is stored as '&', 12, 44, 1, 0, 0.
        putLittleEndian(r, 2, static_cast<std::uint32_t>(valueOf(text.substr(dollar + 1), text)), 4);
        return r;
    }
    if (text.size() < 2)
        throw EncodeError("Invalid instruction: " + text);
    if (text[0] == 'J' && isJumpKind(text[1])) {
        if (text.size() < 3 || text[2] < '0' || text[2] > '9') {
            throw EncodeError("Invalid condition in instruction: " + text);
        }
        const auto dollar = text.find('$');
        if (dollar == std::string::npos)
            throw EncodeError("Missing $ in instruction: " + text);
        r[0] = 'J';
        r[1] = static_cast<std::uint8_t>(text[1]);
        // The condition is stored as a number, not as its character, which leaves bytes 3 to 5 for
        // the distance.
        r[2] = static_cast<std::uint8_t>(text[2] - '0');
        putLittleEndian(r, 3, static_cast<std::uint32_t>(valueOf(text.substr(dollar + 1), text)), 3);
        return r;
    }
    r[0] = static_cast<std::uint8_t>(text[0]);
    r[1] = static_cast<std::uint8_t>(text[1]);
    putLittleEndian(r, 2, static_cast<std::uint32_t>(valueOf(text.substr(2), text)), 4);
    return r;
}

std::string decodeRecord(const std::uint8_t* b) {
    const auto value32 = [&] {
        // The top byte is widened to unsigned before the shift, because a byte promoted to int
        // could be shifted into the sign bit.
        const std::uint32_t u = b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<std::uint32_t>(b[5]) << 24);
        return std::to_string(static_cast<std::int32_t>(u));
    };
    const std::string two{static_cast<char>(b[0]), static_cast<char>(b[1])};
    if (b[0] == '&')
        return "&" + std::to_string(b[1]) + "$" + value32();
    if (b[0] == 'J' && isJumpKind(static_cast<char>(b[1]))) {
        const std::uint32_t distance = b[3] | (b[4] << 8) | (b[5] << 16);
        return two + std::to_string(b[2]) + "$" + std::to_string(distance);
    }
    // The value bytes are not read for these records; the text gets a fixed 0.
    if (b[0] == 'W')
        return two + "0";
    if ((b[0] == 'S' && b[1] == 'E') || b[0] == 'X')
        return two;
    return two + value32();
}

std::vector<std::string> splitColon(int start, const std::string& text) {
    std::vector<std::string> parts{""};
    // Positions of 1 or below mean the beginning. One past the end is pulled back to it, which
    // yields a single empty part.
    std::size_t i = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (i > text.size())
        i = text.size();
    for (;;) {
        const auto colon = text.find(':', i);
        if (colon == std::string::npos) {
            parts.push_back(text.substr(i));
            break;
        }
        parts.push_back(text.substr(i, colon - i));
        i = colon + 1;
    }
    // The count is known only now, so it replaces the empty placeholder: "A:B" from position 1
    // gives "2", "A", "B".
    parts[0] = std::to_string(parts.size() - 1);
    return parts;
}

bool fileUsable(const std::string& path) {
    return !path.empty() && path.find('*') == std::string::npos && platform::fileExists(path);
}

std::int32_t shiftRightReal(double x, double n) {
    const double count = std::nearbyint(n);
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    if (!(count >= INT16_MIN && count <= INT16_MAX))
        throw std::overflow_error("Overflow");
    // A count of zero or below halves nothing.
    const double r = std::nearbyint(count > 0 ? std::ldexp(x, -static_cast<int>(count)) : x);
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        throw std::overflow_error("Overflow");
    return static_cast<std::int32_t>(r);
}

}  // namespace compiler
