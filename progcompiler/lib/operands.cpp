/*
 * Recognizes program tokens as variables, numbers or registers and turns a register name into a
 * read slot with an index. Several of the is tests look only at a prefix or a shape, so the
 * convert function behind them has the last word and returns nothing for a name it does not know.
 * convertRegister runs these pairs in a fixed order, and operandText then adds the code from the
 * opcode table. Until that last step nothing depends on the model, and no function keeps state
 * between calls.
 */
#include "progcompiler/lib/operands.h"

#include <limits>

#include "common/core/Numbers.h"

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

// A text of zeros alone gives an empty view, which isVar turns back into 0.
std::string_view stripLeadingZeros(std::string_view s) {
    std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::optional<RegisterRead> read(Slot slot, std::string index = "0") {
    return RegisterRead{slot, std::move(index)};
}

// Reads token[2] unchecked, so callers first make sure of at least three characters. The digit
// stays text: DO5 gives DObit_read with index "5".
std::optional<RegisterRead> readWithDigit(Slot slot, std::string_view token) {
    return read(slot, std::string(1, token[2]));
}

// One slot serves all axes and the axis number becomes the index: SLSZ gives SLS_read with "2".
std::optional<RegisterRead> readWithAxis(Slot slot, std::string_view token) {
    return read(slot, std::to_string(axisChar(charAt(token, 4))));
}

// Read slots of the registers that are named by the whole token.
struct NamedRead {
    std::string_view name;
    Slot slot;
};

// Compares whole names, so the order of the list has no effect as long as no name occurs twice.
std::optional<RegisterRead> readByName(std::string_view token, std::initializer_list<NamedRead> reads) {
    for (const NamedRead& r : reads) {
        if (r.name == token)
            return read(r.slot);
    }
    return std::nullopt;
}

// The per-axis reads X, Y, Z, U of one family.
std::optional<RegisterRead> readOfAxis(char axis, Slot x, Slot y, Slot z, Slot u) {
    switch (axis) {
        case 'X':
            return read(x);
        case 'Y':
            return read(y);
        case 'Z':
            return read(z);
        case 'U':
            return read(u);
        default:
            return std::nullopt;
    }
}

}  // namespace

// Accepts V followed by digits only; leading zeros do not count, so V007 is 7 and V000 is 0.
// Whether the model has that variable is not checked here; isVarInRange answers that.
std::int32_t isVar(std::string_view token) {
    if (token.size() < 2 || token[0] != 'V' || !allDigits(token.substr(1)))
        return kNoVariable;
    std::string_view digits = stripLeadingZeros(token.substr(1));
    // Nine digits give at most 999999999, which fits 32 bits, so stoi below cannot overflow. A
    // longer number becomes the largest int32: still a variable by form, but beyond every range in
    // models.cpp.
    if (digits.size() > 9)
        return std::numeric_limits<std::int32_t>::max();
    return digits.empty() ? 0 : std::stoi(std::string(digits));
}

// Looks only at an optional minus and the character after it. So 12AB passes and a lone minus does
// not; whether the whole token is a number is left to the conversion.
bool isNumber(std::string_view token) {
    if (token.empty())
        return false;
    std::size_t start = token[0] == '-' ? 1 : 0;
    return start < token.size() && isDigit(token[start]);
}

std::optional<std::int32_t> numberValue(std::string_view token) {
    numbers::WholeNumber n = numbers::toInt32(token);
    if (!n)
        return std::nullopt;
    return n.value;
}

// For callers that cannot go on without a number: where numberValue returns nothing, this throws a
// ConversionError that names the token.
std::int32_t toLong(std::string_view token) {
    std::optional<std::int32_t> value = numberValue(token);
    if (!value)
        throw ConversionError("Type mismatch: " + std::string(token));
    return *value;
}

// V3 becomes VR3, -5 becomes CV-5, and a token that is neither gives empty text. A token that
// starts like a number but does not convert is not reported as empty, because toLong throws.
std::string convertToken(std::string_view token) {
    std::int32_t var = isVar(token);
    // Variable 0 is valid, so the test includes 0 and relies on kNoVariable being negative.
    if (var >= 0)
        return "VR" + std::to_string(var);
    if (isNumber(token))
        return "CV" + std::to_string(toLong(token));
    return {};
}

// Only the first two characters count; charAt numbers them from 1. A longer token such as PX2
// passes too and is refused by convertPOS, which compares the whole name.
bool isPOS(std::string_view token) {
    char first = charAt(token, 1);
    char second = charAt(token, 2);
    return (first == 'P' || first == 'E' || first == 'D') && (isAxisLetter(second) || second == 'A');
}

bool isOutput(std::string_view token) {
    return token == "DO" ||
           (token.size() == 3 && startsWith(token, "DO") && token[2] >= '1' && token[2] <= '8');
}

// Bit numbers end at 4 here, against 8 for DO. EO5 fails this test, passes isInput by its shape
// and then gets nothing from convertInput.
bool isEOutput(std::string_view token) {
    return token == "EO" ||
           (token.size() == 3 && startsWith(token, "EO") && token[2] >= '1' && token[2] <= '4');
}

bool isInput(std::string_view token) {
    if (isOneOf(token, {"DI", "PSX", "PSY", "PSZ", "PSU", "RWSTAT"}))
        return true;
    if (startsWithAny(token, {"TP", "DL", "AI", "TR", "HSPD", "LSPD", "ACC", "DEC", "SYNSTAT"}))
        return true;
    // A test of shape alone. It lets in DI1 to DI8 and also AO1 to AO8, which no list above names;
    // other three-character tokens with such a last digit pass as well, and convertInput sorts
    // them out.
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
    return readByName(token, {{"PX", Slot::PX_read},
                              {"PY", Slot::PY_read},
                              {"PZ", Slot::PZ_read},
                              {"PU", Slot::PU_read},
                              {"EX", Slot::EX_read},
                              {"EY", Slot::EY_read},
                              {"EZ", Slot::EZ_read},
                              {"EU", Slot::EU_read},
                              {"EA", Slot::EA_read},
                              {"DX", Slot::DX_read}});
}

// The numbered form takes the third character as it is, so the limit of 1 to 8 rests on isOutput
// having been asked first.
std::optional<RegisterRead> convertOutput(std::string_view token) {
    if (token.size() >= 3 && startsWith(token, "DO"))
        return readWithDigit(Slot::DObit_read, token);
    if (token == "DO")
        return read(Slot::DO_read);
    return std::nullopt;
}

std::optional<RegisterRead> convertEOutput(std::string_view token) {
    if (token.size() >= 3 && startsWith(token, "EO"))
        return readWithDigit(Slot::EObit_read, token);
    if (token == "EO")
        return read(Slot::EO_read);
    return std::nullopt;
}

std::optional<RegisterRead> convertInput(std::string_view token) {
    // The length test guards token[2] and lets a bare DI fall through to the name list: DI gives
    // DI_read for the whole word, DI3 gives DIbit_read with index "3".
    if (token.size() >= 3) {
        if (startsWith(token, "DI"))
            return readWithDigit(Slot::DIbit_read, token);
        if (startsWith(token, "AI"))
            return readWithDigit(Slot::AI_read, token);
        if (startsWith(token, "AO"))
            return readWithDigit(Slot::AO_read, token);
    }
    if (token == "SYNSTAT")
        return read(Slot::SYNSTAT_read);
    // The axis goes into the index, so SYNSTATU gives "3". SYNSTATX gives "0", the same read as
    // SYNSTAT without an axis.
    if (token.size() == 8 && startsWith(token, "SYNSTAT") && isAxisLetter(token[7])) {
        return read(Slot::SYNSTAT_read, std::to_string(axisChar(token[7])));
    }
    return readByName(
        token, {{"DI", Slot::DI_read},       {"TPE", Slot::TPE_read},       {"TPI", Slot::TPI_read},
                {"TPO", Slot::TPO_read},     {"DL", Slot::DL_read},         {"HSPD", Slot::HSPD_read},
                {"LSPD", Slot::LSPD_read},   {"ACC", Slot::ACC_read},       {"DEC", Slot::DEC_read},
                {"DECX", Slot::DECX_read},   {"DECY", Slot::DECY_read},     {"DECZ", Slot::DECZ_read},
                {"DECU", Slot::DECU_read},   {"HSPDX", Slot::HSPDX_read},   {"HSPDY", Slot::HSPDY_read},
                {"HSPDZ", Slot::HSPDZ_read}, {"HSPDU", Slot::HSPDU_read},   {"LSPDX", Slot::LSPDX_read},
                {"LSPDY", Slot::LSPDY_read}, {"LSPDZ", Slot::LSPDZ_read},   {"LSPDU", Slot::LSPDU_read},
                {"ACCX", Slot::ACCX_read},   {"ACCY", Slot::ACCY_read},     {"ACCZ", Slot::ACCZ_read},
                {"ACCU", Slot::ACCU_read},   {"RWSTAT", Slot::RWSTAT_read}, {"PSX", Slot::PSX_read},
                {"PSY", Slot::PSY_read},     {"PSZ", Slot::PSZ_read},       {"PSU", Slot::PSU_read},
                {"TR", Slot::TR_read}});
}

// The axis is carried in two ways. MIO and MST have a slot per axis and keep index "0", while SLS
// and LT have one slot and put the axis into the index: MSTY gives MSTY_read with "0", SLSY gives
// SLS_read with "1". An LT token whose third letter is not S, P or E gives nothing.
std::optional<RegisterRead> convertMST(std::string_view token) {
    char axis = charAt(token, 4);
    if (startsWith(token, "MIO")) {
        return readOfAxis(axis, Slot::MIOX_read, Slot::MIOY_read, Slot::MIOZ_read, Slot::MIOU_read);
    }
    if (startsWith(token, "MST")) {
        return readOfAxis(axis, Slot::MSTX_read, Slot::MSTY_read, Slot::MSTZ_read, Slot::MSTU_read);
    }
    if (token == "BUFA")
        return read(Slot::BUFA_read);
    if (startsWith(token, "SLS"))
        return readWithAxis(Slot::SLS_read, token);
    if (startsWith(token, "LT")) {
        switch (charAt(token, 3)) {
            case 'S':
                return readWithAxis(Slot::LTS_read, token);
            case 'P':
                return readWithAxis(Slot::LTP_read, token);
            case 'E':
                return readWithAxis(Slot::LTE_read, token);
        }
    }
    return std::nullopt;
}

std::optional<RegisterRead> convertPWM(std::string_view token) {
    if (startsWith(token, "PWM"))
        return read(Slot::PWM_read);
    return std::nullopt;
}

std::optional<RegisterRead> convertPOL(std::string_view token) {
    if (token.size() < 4 || !startsWith(token, "POL"))
        return std::nullopt;
    return readOfAxis(token[3], Slot::POLX_read, Slot::POLY_read, Slot::POLZ_read, Slot::POLU_read);
}

// convertRegister does not try DN and SO, so a caller that accepts them has to ask here as well.
std::optional<RegisterRead> convertDeviceName(std::string_view token) {
    if (token == "DN")
        return read(Slot::DN_read);
    if (token == "SO")
        return read(Slot::SO_read);
    return std::nullopt;
}

// On ZRN-HV, where DIbit_read is 24, DI3 becomes "&24$3". The code is inserted unchecked, and a
// slot that is empty for the model leaves nothing between "&" and "$", so support has to be tested
// on the slot itself.
std::string operandText(const OpcodeTable& ops, const RegisterRead& read) {
    return "&" + ops[read.slot] + "$" + read.index;
}

// The first test that accepts a token settles it, even when its convert function then returns
// nothing. isOutput and isEOutput must come before isInput: DO3 also fits the shape test of
// isInput, but convertInput has no DO form and would refuse it.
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

// X shares 0 with every character that is no axis, so the result cannot show whether the letter
// was valid; that has to be checked beforehand with isAxisLetter.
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

// Checks the key and the equals sign but not the value. The prefixes also take in the axis and
// numbered forms, so HSPDX and KPAR3 pass, while TOC and BDT must match as whole words.
bool checkSingleHelper(std::string_view token1, std::string_view token2) {
    if (token2 != "=")
        return false;
    if (token1 == "TOC" || token1 == "BDT")
        return true;
    return startsWithAny(token1,
                         {"SL", "DL", "TP", "ACC", "DEC", "HSPD", "LSPD", "SSPD", "KPAR", "CPAR", "APAR"});
}

}  // namespace compiler
