#pragma once

// Short readable forms of test parameters, for the PrintTo of a case table: GoogleTest shows them in
// the test names, so a failing case can be found by its input.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace printable {

// The text in double quotes; quotes, backslashes, control and 8-bit bytes escaped (\r \n \t \xNN).
// Longer texts are cut after about limit characters and end in "...".
inline std::string Quoted(std::string_view text, std::size_t limit = 60) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (out.size() > limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The lines as one text, separated by '|'.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "|" : "") + lines[i];
    return out;
}

}  // namespace printable
