// Small text tests shared by the compile stages.
#pragma once

#include <string>
#include <string_view>

namespace compiler {

inline bool startsWith(std::string_view s, std::string_view prefix) {
    // The first character settles most tests without a call to compare the rest.
    if (prefix.empty())
        return true;
    if (s.size() < prefix.size() || s[0] != prefix[0])
        return false;
    return s.compare(0, prefix.size(), prefix) == 0;
}

// True when c is one of the characters of set (never for the character 0).
inline bool isIn(char c, std::string_view set) {
    for (char m : set) {
        if (c == m)
            return c != '\0';
    }
    return false;
}

// Character at a 1-based position, or 0 past the end.
inline char charAt(std::string_view s, std::size_t pos) {
    return pos >= 1 && pos <= s.size() ? s[pos - 1] : '\0';
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isAxisLetter(char c) {
    return c == 'X' || c == 'Y' || c == 'Z' || c == 'U';
}

inline bool isOneOf(std::string_view s, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        if (s == w)
            return true;
    }
    return false;
}

inline bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes) {
        if (startsWith(s, p))
            return true;
    }
    return false;
}

}  // namespace compiler
