// Typed, file-loaded and replied values of the setup windows, checked before they are used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace setupText {

// A decimal number (blanks around, a sign, a fraction) rounded to a whole number with halves to
// even; nullopt when the text is no number or the value does not fit 32 bits.
std::optional<std::int32_t> Number(const std::string& text);

// A reply that is the number 1 (a setting that is on, a transfer that worked).
bool IsOne(const std::string& reply);

}  // namespace setupText
