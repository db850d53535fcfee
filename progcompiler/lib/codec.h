// The six-byte instruction record of the binary program files, and small helpers of the compiler.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace compiler {

using Record = std::array<std::uint8_t, 6>;

// A text that has no record form (an opcode or condition that is not a number, an opcode above 255, a
// value that is no 32-bit whole number).
class EncodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Encodes one compiled line. Throws EncodeError; an empty text has no record and gives nullopt.
std::optional<Record> encodeRecord(const std::string& text);

// Decodes six bytes into the compiled line they stand for; every six bytes give a text.
std::string decodeRecord(const std::uint8_t* bytes);
inline std::string decodeRecord(const Record& r) {
    return decodeRecord(r.data());
}

// Splits text at colons from position start (counted from 1). Element 0 holds the number of parts in
// decimal, elements 1 onward the parts. Any number of parts is kept; callers check the count.
std::vector<std::string> splitColon(int start, const std::string& text);

// False when path is empty, holds "*", or names no file.
bool fileUsable(const std::string& path);

// Halves x n times (n rounded to a whole number) and rounds the result to a 32-bit whole number.
std::int32_t shiftRightReal(double x, double n);

// Reads a decimal number as a 32-bit whole number: optional sign, digits, an optional fraction rounded
// to the nearest whole number with halves to even. Nothing else is accepted; a value that does not fit
// is no number.
std::optional<std::int32_t> parseInt32(const std::string& text);

}  // namespace compiler
