#include "progcompiler/lib/operands.h"

#include <limits>

#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

bool allDigits(std::string_view s) {
    for (char c : s) {
        if (!isDigit(c))
            return false;
    }
    return !s.empty();
}

std::string_view stripLeadingZeros(std::string_view s) {
    std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::optional<RegisterRead> read(std::string family, std::string index = "0") {
    return RegisterRead{std::move(family), std::move(index)};
}

std::optional<RegisterRead> readWithDigit(std::string family, std::string_view token) {
    return read(std::move(family), std::string(1, token[2]));
}

std::optional<RegisterRead> readWithAxis(std::string family, std::string_view token) {
    return read(std::move(family), std::to_string(axisChar(charAt(token, 4))));
}

}  // namespace

std::int32_t isVar(std::string_view token) {
    if (token.size() < 2 || token[0] != 'V' || !allDigits(token.substr(1)))
        return kNoVariable;
    std::string_view digits = stripLeadingZeros(token.substr(1));
    if (digits.size() > 9)
        return std::numeric_limits<std::int32_t>::max();
    return digits.empty() ? 0 : std::stoi(std::string(digits));
}

bool isNumber(std::string_view token) {
    if (token.empty())
        return false;
    std::size_t start = token[0] == '-' ? 1 : 0;
    return start < token.size() && isDigit(token[start]);
}

std::optional<std::int32_t> numberValue(std::string_view token) {
    // Form: [-]digits[.digits][E[+|-]digits]
    std::size_t i = 0;
    bool negative = i < token.size() && token[i] == '-';
    if (negative)
        ++i;
    std::string mantissa;
    while (i < token.size() && isDigit(token[i]))
        mantissa += token[i++];
    if (mantissa.empty())
        return std::nullopt;
    std::int64_t scale = 0;  // value = mantissa * 10^scale
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) {
            mantissa += token[i++];
            --scale;
        }
    }
    if (i < token.size() && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        bool expNegative = i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '-' || token[i] == '+'))
            ++i;
        std::string_view expDigits = token.substr(i);
        if (!allDigits(expDigits))
            return std::nullopt;
        std::string_view exp = stripLeadingZeros(expDigits);
        std::int64_t e = exp.size() > 6 ? 1000000 : (exp.empty() ? 0 : std::stoll(std::string(exp)));
        scale += expNegative ? -e : e;
        i = token.size();
    }
    if (i != token.size())
        return std::nullopt;

    std::string digits(stripLeadingZeros(mantissa));
    if (digits.empty())
        return 0;
    std::string whole;
    std::string fraction;
    if (scale >= 0) {
        if (static_cast<std::int64_t>(digits.size()) + scale > 10)
            return std::nullopt;
        whole = digits + std::string(static_cast<std::size_t>(scale), '0');
    } else {
        std::int64_t wholeLength = static_cast<std::int64_t>(digits.size()) + scale;
        if (wholeLength > 10)
            return std::nullopt;
        if (wholeLength > 0) {
            whole = digits.substr(0, static_cast<std::size_t>(wholeLength));
            fraction = digits.substr(static_cast<std::size_t>(wholeLength));
        } else {
            // Only the first fraction digit and whether anything follows it matter for the rounding.
            fraction = wholeLength < -1 ? std::string("01")
                                        : std::string(static_cast<std::size_t>(-wholeLength), '0') + digits;
        }
    }
    std::int64_t value = whole.empty() ? 0 : std::stoll(whole);
    if (!fraction.empty()) {
        char first = fraction[0];
        bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
        bool up = first > '5' || (first == '5' && (restNonZero || value % 2 == 1));
        if (up)
            ++value;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t toLong(std::string_view token) {
    std::optional<std::int32_t> value = numberValue(token);
    if (!value)
        throw ConversionError("Type mismatch: " + std::string(token));
    return *value;
}

std::string convertToken(std::string_view token) {
    std::int32_t var = isVar(token);
    if (var >= 0)
        return "VR" + std::to_string(var);
    if (isNumber(token))
        return "CV" + std::to_string(toLong(token));
    return {};
}

bool isPOS(std::string_view token) {
    char first = charAt(token, 1);
    char second = charAt(token, 2);
    return (first == 'P' || first == 'E' || first == 'D') && (isAxisLetter(second) || second == 'A');
}

bool isOutput(std::string_view token) {
    return token == "DO" ||
           (token.size() == 3 && startsWith(token, "DO") && token[2] >= '1' && token[2] <= '8');
}

bool isEOutput(std::string_view token) {
    return token == "EO" ||
           (token.size() == 3 && startsWith(token, "EO") && token[2] >= '1' && token[2] <= '4');
}

bool isInput(std::string_view token) {
    if (isOneOf(token, {"DI", "PSX", "PSY", "PSZ", "PSU", "RWSTAT"}))
        return true;
    if (startsWithAny(token, {"TP", "DL", "AI", "TR", "HSPD", "LSPD", "ACC", "DEC", "SYNSTAT"}))
        return true;
    return token.size() == 3 && token[2] >= '1' && token[2] <= '8';
}

bool isMST(std::string_view token) {
    if (startsWithAny(token, {"MST", "MIO", "SLS"}) && isAxisLetter(charAt(token, 4)))
        return true;
    return startsWith(token, "LT") || startsWith(token, "BUFA");
}

bool isPWM(std::string_view token) {
    return token == "PWM1" || token == "PWM2";
}

bool isPOL(std::string_view token) {
    return token.size() == 4 && startsWith(token, "POL") && isAxisLetter(token[3]);
}

bool isDeviceName(std::string_view token) {
    return token == "DN";
}

bool isSO(std::string_view token) {
    return token == "SO";
}

std::optional<RegisterRead> convertPOS(std::string_view token) {
    if (isOneOf(token, {"PX", "PY", "PZ", "PU", "EX", "EY", "EZ", "EU", "EA", "DX"}))
        return read(std::string(token));
    return std::nullopt;
}

std::optional<RegisterRead> convertOutput(std::string_view token) {
    if (token.size() >= 3 && startsWith(token, "DO"))
        return readWithDigit("DO<bit>", token);
    if (token == "DO")
        return read("DO");
    return std::nullopt;
}

std::optional<RegisterRead> convertEOutput(std::string_view token) {
    if (token.size() >= 3 && startsWith(token, "EO"))
        return readWithDigit("EO<bit>", token);
    if (token == "EO")
        return read("EO");
    return std::nullopt;
}

std::optional<RegisterRead> convertInput(std::string_view token) {
    if (token.size() >= 3) {
        if (startsWith(token, "DI"))
            return readWithDigit("DI<bit>", token);
        if (startsWith(token, "AI"))
            return readWithDigit("AI", token);
        if (startsWith(token, "AO"))
            return readWithDigit("AO", token);
    }
    if (isOneOf(token, {"DI",    "TPE",    "TPI",   "TPO",   "DL",    "HSPD",  "LSPD",  "ACC",
                        "DEC",   "DECX",   "DECY",  "DECZ",  "DECU",  "HSPDX", "HSPDY", "HSPDZ",
                        "HSPDU", "LSPDX",  "LSPDY", "LSPDZ", "LSPDU", "ACCX",  "ACCY",  "ACCZ",
                        "ACCU",  "RWSTAT", "PSX",   "PSY",   "PSZ",   "PSU",   "TR"})) {
        return read(std::string(token));
    }
    if (token == "SYNSTAT")
        return read("SYNSTAT");
    if (token.size() == 8 && startsWith(token, "SYNSTAT") && isAxisLetter(token[7])) {
        return read("SYNSTAT", std::to_string(axisChar(token[7])));
    }
    return std::nullopt;
}

std::optional<RegisterRead> convertMST(std::string_view token) {
    char axis = charAt(token, 4);
    if (startsWith(token, "MIO") && isAxisLetter(axis))
        return read(std::string("MIO") + axis);
    if (startsWith(token, "MST") && isAxisLetter(axis))
        return read(std::string("MST") + axis);
    if (token == "BUFA")
        return read("BUFA");
    if (startsWith(token, "SLS"))
        return readWithAxis("SLS", token);
    if (startsWith(token, "LT")) {
        char kind = charAt(token, 3);
        if (kind == 'S' || kind == 'P' || kind == 'E')
            return readWithAxis(std::string("LT") + kind, token);
    }
    return std::nullopt;
}

std::optional<RegisterRead> convertPWM(std::string_view token) {
    if (startsWith(token, "PWM"))
        return read("PWM");
    return std::nullopt;
}

std::optional<RegisterRead> convertPOL(std::string_view token) {
    if (token.size() >= 4 && startsWith(token, "POL") && isAxisLetter(token[3])) {
        return read(std::string(token.substr(0, 4)));
    }
    return std::nullopt;
}

std::optional<RegisterRead> convertDeviceName(std::string_view token) {
    if (token == "DN")
        return read("DN");
    if (token == "SO")
        return read("SO");
    return std::nullopt;
}

std::optional<RegisterRead> convertRegister(std::string_view token) {
    if (isPOS(token))
        return convertPOS(token);
    if (isOutput(token))
        return convertOutput(token);
    if (isEOutput(token))
        return convertEOutput(token);
    if (isInput(token))
        return convertInput(token);
    if (isMST(token))
        return convertMST(token);
    if (isPWM(token))
        return convertPWM(token);
    if (isPOL(token))
        return convertPOL(token);
    return std::nullopt;
}

std::int32_t axisChar(char letter) {
    switch (letter) {
        case 'Y':
            return 1;
        case 'Z':
            return 2;
        case 'U':
            return 3;
        default:
            return 0;
    }
}

bool checkSingleHelper(std::string_view token1, std::string_view token2) {
    if (token2 != "=")
        return false;
    if (token1 == "TOC" || token1 == "BDT")
        return true;
    return startsWithAny(token1,
                         {"SL", "DL", "TP", "ACC", "DEC", "HSPD", "LSPD", "SSPD", "KPAR", "CPAR", "APAR"});
}

}  // namespace compiler
