/*
 * Filters control characters out of text and reads replies as 32-bit numbers.
 */
#include "SetupText.h"

#include "common/core/Numbers.h"

namespace setupText {

std::string RemoveControlChars(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, bytes from 128 up would compare as negative and be dropped.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127)
            out += c;
    }
    return out;
}

std::optional<std::int32_t> Number(const std::string& text) {
    const auto n = numbers::toInt32(text);
    if (!n)
        return std::nullopt;
    return n.value;
}

bool IsOne(const std::string& reply) {
    // An unreadable reply gives nullopt, which never equals 1.
    return Number(reply) == 1;
}

}  // namespace setupText
