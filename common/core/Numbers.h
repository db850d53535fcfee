// Number conversions between texts (edit boxes, device replies, file lines) and whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numbers {

enum class Failure {
    None,
    Empty,       // nothing but blanks: the caller decides what an empty box means
    NotANumber,  // "Type mismatch"
    Overflow,    // "Overflow": the rounded value does not fit
};

// A text converted to a whole number: the value, or why there is none.
struct WholeNumber {
    std::int32_t value = 0;
    Failure failure = Failure::None;

    bool ok() const { return failure == Failure::None; }
    explicit operator bool() const { return ok(); }
    // The run-time error's description ("Type mismatch", "Overflow"); empty when ok.
    std::string description() const;
};

// Box text to a 32-bit (16-bit) signed whole number: blanks around the number, an optional sign,
// digits with an optional decimal point and fraction; a fraction is rounded to the nearest whole
// number with halves to the even neighbour (1500.5 gives 1500, 1501.5 gives 1502, -2.5 gives -2).
WholeNumber toInt32(std::string_view text);
WholeNumber toInt16(std::string_view text);

// The same, for code where a failed conversion is a run-time error reaching the caller: throws
// std::invalid_argument ("Type mismatch", also for an empty text) or std::overflow_error ("Overflow").
std::int32_t requireInt32(std::string_view text);
std::int16_t requireInt16(std::string_view text);

// What a reply must hold to be read as a number.
enum class ReplyForm {
    Decimal,  // as toInt32: blanks around a sign, digits and a fraction, rounded halves to even
    Digits,   // spaces around an optional sign and digits only: no point, no fraction, no tab
};

// A device reply (or a typed or file-loaded value) as a whole number; nullopt when the text does not
// have the form, or the value does not fit 32 bits.
std::optional<std::int32_t> replyInt32(std::string_view reply, ReplyForm form = ReplyForm::Decimal);
// A reply that is the number 1 (a setting that is on, a transfer that worked).
bool isOne(std::string_view reply);
// A state reply: true for 1, false for 0 (digits only, spaces around them), nothing for any other
// (not read).
std::optional<bool> replyState(std::string_view reply);

// Decimal text of n without a leading blank ("5", "-5").
std::string plainText(long long n);
// Decimal text of n with the blank that a number of 0 or more carries in front (" 5", "-5").
std::string blankText(long long n);

}  // namespace numbers
