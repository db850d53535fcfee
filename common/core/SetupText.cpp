/*
 * Passes setup texts through numbers::toInt32 and drops the failure reason, leaving a value or
 * nothing.
 */
#include "SetupText.h"

#include "common/core/Numbers.h"

namespace setupText {

std::optional<std::int32_t> Number(const std::string& text) {
    const auto n = numbers::toInt32(text);
    if (!n)
        return std::nullopt;
    return n.value;
}

bool IsOne(const std::string& reply) {
    return Number(reply) == 1;
}

}  // namespace setupText
