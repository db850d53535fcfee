// Operand kinds of the program language: tests, conversions to operand texts, and small helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "progcompiler/lib/opcodes.h"

namespace compiler {

// A token that does not convert: a number out of the 32-bit range or in no number form.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::int32_t kNoVariable = -1;

// The variable number of "V" followed by digits only ("V007" is 7); kNoVariable for anything else.
// Numbers too large for any variable range come back as INT32_MAX.
std::int32_t isVar(std::string_view token);

// A digit or "-" first, then at least one digit after the optional minus; the rest is not examined.
bool isNumber(std::string_view token);

// The whole token as a 32-bit whole number: digits with an optional fraction, a fraction rounded to the
// nearest whole number, halves to the even neighbour. Empty when it does not convert.
std::optional<std::int32_t> numberValue(std::string_view token);

// numberValue or a ConversionError.
std::int32_t toLong(std::string_view token);

// "VR" + n for a variable, "CV" + value for a number, empty text otherwise.
std::string convertToken(std::string_view token);

// A register read: the read slot in the opcode table and the index text it carries.
struct RegisterRead {
    Slot slot;
    std::string index;
};

// "&" + the read slot's code + "$" + index; "&$" + index when the model lacks the read.
std::string operandText(const OpcodeTable& ops, const RegisterRead& read);

bool isPOS(std::string_view token);
bool isOutput(std::string_view token);
bool isEOutput(std::string_view token);
bool isInput(std::string_view token);
bool isMST(std::string_view token);
bool isPWM(std::string_view token);
bool isPOL(std::string_view token);
bool isDeviceName(std::string_view token);
bool isSO(std::string_view token);

// Each converter gives the read of a token it knows, nothing for one it does not.
std::optional<RegisterRead> convertPOS(std::string_view token);
std::optional<RegisterRead> convertOutput(std::string_view token);
std::optional<RegisterRead> convertEOutput(std::string_view token);
std::optional<RegisterRead> convertInput(std::string_view token);
std::optional<RegisterRead> convertMST(std::string_view token);
std::optional<RegisterRead> convertPWM(std::string_view token);
std::optional<RegisterRead> convertPOL(std::string_view token);
std::optional<RegisterRead> convertDeviceName(std::string_view token);

// The register families in the order the callers try them: position, output, enable output, input,
// motor status, PWM, polarity. The first family whose test admits the token decides.
std::optional<RegisterRead> convertRegister(std::string_view token);

// X 0, Y 1, Z 2, U 3; anything else 0.
std::int32_t axisChar(char letter);

// The parameter-write statements: token2 is "=" and token1 a parameter word.
bool checkSingleHelper(std::string_view token1, std::string_view token2);

}  // namespace compiler
