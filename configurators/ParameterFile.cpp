/*
 * Converts between a Values record and the 24-line text of a parameter file. Writing puts out
 * whatever the record holds, without range checks; reading checks line by line and stops at the
 * first bad one. The result of a failed read still carries the values accepted up to that point,
 * so callers must look at badLine before using them.
 */
#include "ParameterFile.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "common/core/Numbers.h"
#include "platform/TextFile.h"

namespace parameterFile {

namespace {

std::string IndexLine(int index) {
    return numbers::blankText(index) + " ";
}

// A list index line: blanks around an optional minus sign and digits.
std::optional<int> Index(const std::string& line) {
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    std::string text = line.substr(first, line.find_last_not_of(' ') - first + 1);
    // At most 6 characters with the sign, so std::stoi stays in range; a minus sign alone is
    // refused.
    std::size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == text.size() || text.size() > 6 ||
        !std::all_of(text.begin() + static_cast<long>(digits), text.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoi(text);
}

// A position or speed text as typed: a control character in it makes the line bad.
bool Printable(const std::string& line) {
    // Bytes of 128 and above pass, and so does an empty line.
    return std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 32 || c == 127; });
}

}  // namespace

std::string FormatParameterFile(const Values& values) {
    std::vector<std::string> lines;
    for (int index : values.lists)
        lines.push_back(IndexLine(index));
    for (const Row& row : values.rows) {
        lines.push_back(IndexLine(row.moveType));
        lines.push_back(IndexLine(row.accelType));
        lines.push_back(row.targetPos);
        lines.push_back(row.highSpeed);
    }
    return platform::joinLinesCRLF(lines);
}

Parsed ParseParameterFile(const std::string& bytes, const std::array<int, 8>& listSizes) {
    Parsed parsed;
    std::vector<std::string> lines = platform::splitLinesAnyEnd(bytes);
    // Takes the 1-based line number that badLine reports. A size of 4 admits 0 to 3; negative
    // numbers parse but are refused here.
    auto index = [&](int lineNumber, int size) -> std::optional<int> {
        if (lineNumber > static_cast<int>(lines.size()))
            return std::nullopt;
        std::optional<int> v = Index(lines[static_cast<std::size_t>(lineNumber - 1)]);
        if (!v || *v < 0 || *v >= size)
            return std::nullopt;
        return v;
    };
    for (int i = 0; i < 8; ++i) {
        std::optional<int> v = index(i + 1, listSizes[static_cast<std::size_t>(i)]);
        if (!v) {
            parsed.badLine = i + 1;
            return parsed;
        }
        parsed.values.lists[static_cast<std::size_t>(i)] = *v;
    }
    for (int r = 0; r < 4; ++r) {
        const int line = 9 + 4 * r;
        Row& row = parsed.values.rows[static_cast<std::size_t>(r)];
        std::optional<int> move = index(line, 4);
        if (!move) {
            parsed.badLine = line;
            return parsed;
        }
        std::optional<int> accel = index(line + 1, 5);
        if (!accel) {
            parsed.badLine = line + 1;
            return parsed;
        }
        for (int k = 2; k < 4; ++k) {
            if (line + k > static_cast<int>(lines.size()) ||
                !Printable(lines[static_cast<std::size_t>(line + k - 1)])) {
                parsed.badLine = line + k;
                return parsed;
            }
        }
        row.moveType = *move;
        row.accelType = *accel;
        row.targetPos = lines[static_cast<std::size_t>(line + 1)];
        row.highSpeed = lines[static_cast<std::size_t>(line + 2)];
    }
    return parsed;
}

}  // namespace parameterFile
