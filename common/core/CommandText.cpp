/*
 * Cleans, checks and quotes the text that passes between the user, the device and the messages.
 * Box texts go through FieldValue on their way into a command, and FieldRefused words the refusal.
 * Replies are trimmed before they are compared, as ModelOfIdentity does, and pass through Quoted
 * before they appear in a message. The functions keep no changing state, so they can be called in
 * any order.
 */
#include "CommandText.h"

#include <utility>

#include "common/core/Numbers.h"

namespace commandText {

std::string RemoveControlCharacters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast, bytes from 128 up would compare as negative
        // and be dropped with the control characters.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b != 127)
            out += c;
    }
    return out;
}

std::optional<std::int32_t> FieldValue(const std::string& text, std::int64_t min, std::int64_t max) {
    // Refuses the text instead of cleaning it: "12" followed by CR is no value, whatever the
    // conversion would make of it.
    if (RemoveControlCharacters(text) != text)
        return std::nullopt;
    const numbers::WholeNumber n = numbers::toInt32(text);
    // The range applies to the rounded value: with a max of 100, "100.4" passes as 100 and "100.6"
    // is refused as 101.
    if (!n.ok() || n.value < min || n.value > max)
        return std::nullopt;
    return n.value;
}

std::string FieldRefused(const std::string& field, const std::string& text, std::int64_t min,
                         std::int64_t max) {
    return field + ": \"" + Quoted(text) + "\" is not a number from " + std::to_string(min) + " to " +
           std::to_string(max) + ". Nothing was sent.";
}

std::string Quoted(const std::string& text) {
    constexpr std::size_t kQuotedLength = 64;
    // The cut comes before the removal, so 64 characters with two control characters among them
    // give 62.
    return RemoveControlCharacters(text.substr(0, kQuotedLength));
}

std::optional<std::string> ModelOfIdentity(const std::string& idReply) {
    static const std::pair<const char*, const char*> known[] = {{"ZRN-HV", "ZRN-HV"},
                                                                {"Torqwell-TC", "ZRN-TC-L"},
                                                                {"ZRN-TC-S Stepper Controller", "ZRN-TC-S"},
                                                                {"ZRN-GB-A-USB", "ZRN-GB"}};
    const std::string id = Trimmed(idReply);
    for (const auto& [identity, model] : known) {
        // The whole trimmed reply must match, case included; a known identity with more text after
        // it names no model.
        if (id == identity)
            return std::string(model);
    }
    return std::nullopt;
}

std::string PeerRefused(const std::string& model, const std::string& where, const std::string& query,
                        const std::string& reply, const std::optional<std::string>& otherModel) {
    return "The device at " + where + " is not a " + model + ": it answered \"" + query + "\" with \"" +
           Quoted(reply) + "\"" + (otherModel ? " (a " + *otherModel + ")" : std::string()) +
           ". The link was closed.";
}

namespace {
std::string TrimmedOf(const std::string& text, const char* chars) {
    const std::size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos)
        return {};
    // A first kept character exists here, so a last one does too. For CR LF "OK" CR, first is 2
    // and last is 3, giving length 2.
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}
}  // namespace

std::string WithoutLineEnds(const std::string& reply) {
    return TrimmedOf(reply, "\r\n");
}

std::string Trimmed(const std::string& reply) {
    return TrimmedOf(reply, "\r\n ");
}

}  // namespace commandText
