// Command texts before they are framed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace commandText {

// The text without control characters (bytes 0 to 31 and 127): CR, LF or NUL never reach a frame.
std::string RemoveControlCharacters(const std::string& text);

// A box text that goes into a numeric command: its value when the text is a whole number (as
// numbers::toInt32 reads it: blanks around it, a fraction rounded halves to even) from min to max;
// nullopt for anything else, so "100@09J+" or a control character never frames a second command.
std::optional<std::int32_t> FieldValue(const std::string& text, std::int64_t min, std::int64_t max);
// The message for a field whose text FieldValue refused:
// "<field>: "<text>" is not a number from <min> to <max>. Nothing was sent." (the text as Quoted).
std::string FieldRefused(const std::string& field, const std::string& text, std::int64_t min,
                         std::int64_t max);

// A reply without the CR and LF that a transport leaves at its ends (a line feed after the CR of
// the one before, "\r\n" in a block): the text whose form is checked.
std::string WithoutLineEnds(const std::string& reply);
// A reply trimmed of CR, LF and spaces at both ends.
std::string Trimmed(const std::string& reply);

// The message for a peer that is not taken for the console's model: where it answered, the query and
// its reply (quoted), and the model it named when it is a known one.
std::string PeerRefused(const std::string& model, const std::string& where, const std::string& query,
                        const std::string& reply, const std::optional<std::string>& otherModel);

// The suite's model whose identity an "ID" reply is ("Torqwell-TC" is a ZRN-TC-L's), blanks and line
// ends around it aside; nothing for any other reply.
std::optional<std::string> ModelOfIdentity(const std::string& idReply);

// A file name, command or reply as a message quotes it: its first 64 characters, the control
// characters among them removed.
std::string Quoted(const std::string& text);

}  // namespace commandText
