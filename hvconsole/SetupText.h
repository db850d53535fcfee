// Typed and file-loaded values of the setup windows, checked before they go into a command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace setupText {

// Drops CR, LF, NUL and every other control character.
std::string RemoveControlChars(const std::string& text);

// A whole number with optional blanks around it and an optional sign; nullopt when the text is
// not one or does not fit 32 bits.
std::optional<std::int32_t> WholeNumber(const std::string& text);

// A decimal number ("12", "-3", "0.25", ".5"), blanks around allowed.
bool IsNumber(const std::string& text);

// A decimal number rounded to the nearest whole number, halves to even; nullopt when the text is
// not a number or the result does not fit 32 bits.
std::optional<std::int32_t> RoundToWhole(const std::string& text);

}  // namespace setupText
