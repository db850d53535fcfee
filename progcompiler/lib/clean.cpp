#include "progcompiler/lib/clean.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/text.h"

namespace compiler {

namespace {

// The passes of CleanSpaces read a text and write the next form of it into a buffer, which the caller
// keeps from line to line so that no pass allocates; each returns the text it wrote.

// Writes a pass's characters into a buffer at least as long as the most the pass can write.
class Writer {
  public:
    Writer(std::string& buffer, std::size_t most) {
        if (buffer.size() < most)
            buffer.resize(most);
        begin_ = end_ = buffer.data();
    }

    void put(char c) { *end_++ = c; }
    void dropLast() { --end_; }
    bool empty() const { return end_ == begin_; }
    std::string_view text() const {
        return std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
    }

  private:
    char* begin_;
    char* end_;
};

// Leading and trailing spaces only; tabs are still in the line at this point.
std::string_view trimSpaces(std::string_view s) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    std::size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string_view removeTabs(std::string_view s, std::string& out) {
    Writer w(out, s.size());
    for (char c : s) {
        if (c != '\t')
            w.put(c);
    }
    return w.text();
}

// Every run of spaces becomes one space, and no space stays next to a minus sign.
std::string_view joinSpacesAndMinus(std::string_view s, std::string& out) {
    Writer w(out, s.size());
    char prev = '\0';
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ') {
            if (prev != '-')
                w.put(' ');
            prev = ' ';
            ++i;
            while (i < s.size() && s[i] == ' ')
                ++i;
            continue;
        }
        // The character before is the space written for prev, or the minus that took its place.
        if (c == '-' && prev == ' ' && !w.empty())
            w.dropLast();
        w.put(c);
        prev = c;
        ++i;
    }
    return w.text();
}

std::string_view cutComment(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] != '\'' && s[i] != ';')
        ++i;
    return s.substr(0, i);
}

// A space after comparison and arithmetic operators, after "=", and after the words IF and WHILE.
std::string_view spaceAfterOperators(std::string_view s, std::string& out) {
    Writer w(out, 2 * s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        w.put(c);
        std::string_view noSpaceBefore;  // next characters that keep the operator without a space
        switch (c) {
            case '>':
                noSpaceBefore = "=> ";
                break;
            case '<':
                noSpaceBefore = "<= ";
                break;
            case '=':
                if (i == 0)
                    continue;
                noSpaceBefore = " ";
                break;
            case 'F':  // the F of IF: not after N, T, C, O, F or U
                if (i == 0 || isIn(s[i - 1], "NTCOFU"))
                    continue;
                noSpaceBefore = " ";
                break;
            case 'E':  // WHILE
                if (i < 2 || s[i - 2] != 'I' || s[i - 1] != 'L')
                    continue;
                noSpaceBefore = " ";
                break;
            case '*':
            case '+':
            case '/':
            case '&':
            case '|':
            case '%':
                noSpaceBefore = "= ";
                break;
            default:
                continue;
        }
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (!isIn(next, noSpaceBefore))
            w.put(' ');
    }
    return w.text();
}

// A space before operators; a minus after a digit or an axis letter is spaced on both sides.
std::string_view spaceBeforeOperators(std::string_view s, std::string& out) {
    Writer w(out, 3 * s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char prev = i > 0 ? s[i - 1] : '\0';
        const bool prevSpace = prev == ' ';
        switch (c) {
            case '>':
            case '<':
            case '!':
                if (!prevSpace && !(c == '>' && prev == '>') && !(c == '<' && prev == '<'))
                    w.put(' ');
                w.put(c);
                break;
            case '=':
                if (!isIn(prev, "!>< "))
                    w.put(' ');
                w.put(c);
                break;
            case '*':
            case '+':
            case '/':
            case '%':
            case '&':
            case '|':
            case '~':
                if (!prevSpace)
                    w.put(' ');
                w.put(c);
                break;
            case '-':
                if (isDigit(prev) || isAxisLetter(prev)) {
                    w.put(' ');
                    w.put('-');
                    w.put(' ');
                } else {
                    w.put(c);
                }
                break;
            default:
                w.put(c);
                break;
        }
    }
    return w.text();
}

// Inserts one space after the axis letter at axisPos (1-based) unless a space already follows it.
std::string spaceAfterAxis(const std::string& s, std::size_t axisPos) {
    if (!isAxisLetter(charAt(s, axisPos)) || charAt(s, axisPos + 1) == ' ')
        return s;
    return s.substr(0, axisPos) + ' ' + s.substr(axisPos);
}

// Axis targets are one token per axis: "X100Y-200" becomes "X100 Y-200".
std::string splitAxisTargets(const std::string& s) {
    std::string joined = RemoveWhiteSpace(s);
    std::string out;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (i > 0 && isAxisLetter(joined[i]))
            out += ' ';
        out += joined[i];
    }
    return out;
}

// The final form of statements whose words and operands are written together.
std::string statementForm(std::string s) {
    if (charAt(s, 1) == 'I' && charAt(s, 2) != 'F')
        return RemoveWhiteSpace(s);
    if (isAxisLetter(charAt(s, 1)))
        return splitAxisTargets(s);
    if (startsWith(s, "CIR") || startsWith(s, "ARC"))
        return RemoveWhiteSpace(s);
    if (startsWith(s, "HOME"))
        return spaceAfterAxis(s, 5);
    if (startsWith(s, "LHOME"))
        return spaceAfterAxis(s, 6);
    if (startsWithAny(s, {"HLHOME", "HPHOME", "LPHOME"}))
        return spaceAfterAxis(s, 7);
    if (startsWith(s, "JOG"))
        return spaceAfterAxis(s, 4);
    return s;
}

void upperCase(std::string& s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
}

}  // namespace

std::string RemoveWhiteSpace(const std::string& text) {
    // The routine counts with a 16-bit integer: longer texts have always failed.
    if (text.size() > 32767)
        throw std::overflow_error("Overflow");
    if (text.empty())
        return {};
    std::string out(1, text[0]);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != ' ')
            out += text[i];
    }
    return out;
}

std::string CleanSpaces(std::string_view line) {
    // Two buffers that the passes take turns to write.
    thread_local std::string a, b;
    std::string_view s = trimSpaces(line);
    if (s.find('\t') != std::string_view::npos)
        s = removeTabs(s, a);
    s = cutComment(joinSpacesAndMinus(s, b));
    s = spaceAfterOperators(s, a);
    s = spaceBeforeOperators(s, b);
    return statementForm(std::string(s));
}

CleanedProgram Clean(std::string source, const WindowHooks& window) {
    // The text is read in place, with a CR after its last character.
    const std::string& text = source;
    const std::size_t length = text.size() + 1;
    if (text.empty())
        throw CompileFailure("Nothing to compile!");
    CleanedProgram cleaned;
    try {
        window.setTaskMax(static_cast<std::int32_t>(std::min<std::size_t>(length + 1, INT32_MAX)));
        window.taskItem(0);
        // At most one cleaned line per line end, and about as many characters as the source has.
        const auto crs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
        const auto lfs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        const std::size_t lines = std::min<std::size_t>(std::max(crs, lfs) + 1, kMaxLines);
        cleaned.lines.reserve(lines, text.size());
        cleaned.lineNumbers.reserve(lines);
        std::int32_t cleanedCount = 1;  // the number the next cleaned line takes
        std::int32_t lineNumber = 1;
        std::size_t start = 0;  // where the line being collected begins
        for (std::size_t d = 0; d < length; ++d) {
            while (d < text.size() && text[d] != '\r' && text[d] != '\n')
                ++d;
            // A CR ends a line; so does an LF that does not follow a CR.
            const char c = d < text.size() ? text[d] : '\r';
            if (c == '\n' && d > 0 && text[d - 1] == '\r') {
                start = d + 1;
                continue;
            }
            const std::string_view collected(text.data() + start, d - start);
            start = d + 1;
            window.showTask(static_cast<std::int32_t>(d + 1));
            if (cleanedCount % 10000 == 0)
                window.letEventsRun();
            std::string line = CleanSpaces(collected);
            if (!line.empty()) {
                upperCase(line);
                cleaned.lines.push_back(line);
                cleaned.lineNumbers.push_back(lineNumber);
                ++cleanedCount;
                if (cleanedCount > kMaxLines)
                    throw CompileFailure("Line overflow! Compiled lines has exceeded: " +
                                         std::to_string(kMaxLines));
            }
            ++lineNumber;
        }
    } catch (const CompileFailure&) {
        throw;
    } catch (const std::exception&) {
        throw CompileFailure("General Error!");
    }
    // Every later stage works on the cleaned lines.
    std::string().swap(source);
    return cleaned;
}

}  // namespace compiler
