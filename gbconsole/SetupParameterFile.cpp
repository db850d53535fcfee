/*
 * Turns the setup values into the text of the parameter file and back. Both directions go by line
 * position alone, so a change to the order in one must be repeated in the other. Parsing checks
 * lines as it goes and hands over values only when every check has passed; otherwise it reports
 * one line number and its problem.
 */
#include "SetupParameterFile.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "common/core/CommandText.h"
#include "common/core/Numbers.h"
#include "platform/TextFile.h"

namespace gbSetupFile {

namespace {
// Lines past the twelfth are neither checked nor read.
constexpr int kLines = 12;

std::string PrintForm(int n) {
    return numbers::blankText(n) + " ";
}

bool IsDeviceNumber(const std::string& text) {
    return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9';
}
}  // namespace

// Writes all twelve lines whatever v.lines says; an empty text still takes its line, which keeps
// later ones in position.
std::string FormatParameterFile(const Values& v) {
    const std::vector<std::string> lines = {
        numbers::plainText(v.polarity), v.doBoot,       v.eoBoot,      PrintForm(v.runOnBoot),
        PrintForm(v.runOnBoot1),        v.deviceNumber, v.lca,         v.hca,
        PrintForm(v.disableLimit),      v.runCurrent,   v.idleCurrent, v.idleCounter,
    };
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

Parsed ParseParameterFile(const std::string& bytes) {
    Parsed result;
    const std::vector<std::string> lines = platform::splitLinesAnyEnd(bytes);
    // Leaves result.values unset, which is how a caller recognizes a refused file.
    auto fail = [&](int line, std::string problem) {
        result.badLine = line;
        result.problem = std::move(problem);
        return result;
    };
    if (lines.empty())
        return fail(1, "missing");
    const int count = std::min(static_cast<int>(lines.size()), kLines);
    for (int n = 1; n <= count; ++n) {
        // Removal shortens a line that holds a control character, so unequal sizes reveal one.
        if (commandText::RemoveControlCharacters(lines[static_cast<std::size_t>(n - 1)]).size() !=
            lines[static_cast<std::size_t>(n - 1)].size())
            return fail(n, "holds a control character");
    }
    auto present = [&](int n) { return n <= count; };
    // A line beyond the end reads as empty, so the checks that allow empty text also pass for a
    // short file.
    auto line = [&](int n) -> std::string {
        return present(n) ? lines[static_cast<std::size_t>(n - 1)] : std::string();
    };
    auto whole = [&](int n) { return numbers::toInt32(line(n)); };
    Values v;
    v.lines = count;
    const auto polarity = whole(1);
    if (!polarity)
        return fail(1, "not a whole number");
    v.polarity = polarity.value;
    int* checks[] = {&v.runOnBoot, &v.runOnBoot1, &v.disableLimit};
    const int checkLines[] = {4, 5, 9};
    // A missing check box line keeps the default 0. With five lines, 4 and 5 are read, 9 is
    // skipped, and v.lines is 5.
    for (int i = 0; i < 3; ++i) {
        if (!present(checkLines[i]))
            continue;
        const auto state = whole(checkLines[i]);
        if (!state || state.value < 0 || state.value > 2)
            return fail(checkLines[i], "not 0, 1 or 2");
        *checks[i] = state.value;
    }
    // The window itself saves an empty device number when none is chosen.
    if (!line(6).empty() && !IsDeviceNumber(line(6)))
        return fail(6, "not a device number from 00 to 99");
    v.deviceNumber = line(6);
    // A box's line holds a whole number, or nothing for a box of a feature the firmware lacks.
    for (int n : {2, 3, 7, 8, 10, 11, 12}) {
        if (!line(n).empty() && !commandText::FieldValue(line(n), INT32_MIN, INT32_MAX))
            return fail(n, "not a whole number");
    }
    v.doBoot = line(2);
    v.eoBoot = line(3);
    v.lca = line(7);
    v.hca = line(8);
    v.runCurrent = line(10);
    v.idleCurrent = line(11);
    v.idleCounter = line(12);
    result.values = v;
    return result;
}

}  // namespace gbSetupFile
